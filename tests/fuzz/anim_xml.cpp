// Complex animations from arbitrary XML text: the object tree, the functions
// and the embedded particle definitions their tracks carry.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "anim/complex/complex_anim_res.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return 0;
    zR_ComplexAnimRes res;
    res.LoadXml(&document);
    for (const auto& function : res.m_mFunctions)
        function.second->Clone();
    for (const auto& pObject : res.m_vObjects)
        pObject->Clone();
    return 0;
}
