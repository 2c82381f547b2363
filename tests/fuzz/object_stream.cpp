// Object streams from arbitrary bytes: a typed file header, then a root
// object whose class has a field of every type code (or a resource group).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "core/streams/serializable_res_object_group.h"
#include "tests/support/object_stream_sample_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    zR_ByteBuffer buffer(data, static_cast<int>(size));
    zR_ByteReader reader(&buffer);
    std::string type;
    if (!reader.ReadHeaderString(&type))
        return 0;
    if (type == "grp") {
        zR_SerializableResObjectGroup group;
        if (reader.ReadObject(&group))
            group.GetPath(0);
    } else {
        SampleObject object;
        reader.ReadObject(&object);
    }
    return 0;
}
