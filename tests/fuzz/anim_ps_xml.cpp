// Complex animation XML whose tracks carry "ps" elements: every object's
// curve-driven player, as the reader left it, is played, restarted and copied.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>

#include "anim/complex/complex_anim_res.h"
#include "tests/fuzz/particle_fuzz.h"

namespace {

void RunObjects(const std::vector<std::unique_ptr<SAnimObject>>& vObjects)
{
    for (const auto& pObject : vObjects) {
        if (pObject->m_pParticleSystem) {
            pObject->m_pParticleSystem->Start();
            particle_fuzz::RunRnd(*pObject->m_pParticleSystem);
        }
        RunObjects(pObject->m_vChildren);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize > (1u << 16))
        return 0;
    particle_fuzz::BeginInput();
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(pData), nSize) != tinyxml2::XML_SUCCESS)
        return 0;
    zR_ComplexAnimRes res;
    res.LoadXml(&document);
    RunObjects(res.m_vObjects);
    for (const auto& pObject : res.m_vObjects)
        pObject->Clone();
    return 0;
}
