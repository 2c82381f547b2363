// A particle XML file alone, read by the player its "type" names (the
// script-driven one sandboxed), then frames, draws, restarts and, for the
// curve-driven player, a copy.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "anim/particles/part_sys_vell.h"
#include "tests/fuzz/particle_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize > (1u << 16))
        return 0;
    particle_fuzz::BeginInput();
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(pData), nSize) != tinyxml2::XML_SUCCESS)
        return 0;
    const tinyxml2::XMLElement* pRoot = document.FirstChildElement("ps");
    if (!pRoot)
        return 0;
    const char* szType = pRoot->Attribute("type");
    const std::string sType = szType ? szType : "complex";
    if (sType == "rnd") {
        zR_PartSysImpl_Rnd system(false);
        system.LoadXml(pRoot);
        particle_fuzz::RunRnd(system);
    } else if (sType == "vell") {
        zR_PartSysImpl_Vell system;
        system.LoadXml(pRoot);
        particle_fuzz::Run(system, [] {});
    } else {
        zR_PartSysImpl_Complex system;
        particle_fuzz::Sandbox(system);
        system.LoadXml(pRoot);
        particle_fuzz::Run(system, [&system] { particle_fuzz::Sandbox(system); });
    }
    return 0;
}
