// Complex animations from arbitrary bytes: the ".anm" header, then the
// resource's object stream with its embedded particle systems.
#include <cstddef>
#include <cstdint>
#include <string>

#include "anim/complex/complex_anim_res.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    zR_ByteBuffer buffer(data, static_cast<int>(size));
    zR_ByteReader reader(&buffer);
    std::string type;
    if (!reader.ReadHeaderString(&type) || type != "complex")
        return 0;
    zR_ComplexAnimRes res;
    if (res.LoadBinary(&reader)) {
        // The model of a read file is whole: every track's lines can be cloned.
        for (const auto& function : res.m_mFunctions)
            function.second->Clone();
        for (const auto& pObject : res.m_vObjects)
            pObject->Clone();
    }
    return 0;
}
