// A ".prst" file alone: the header, the curve-driven effect's object stream,
// then frames, draws, restarts and a copy of what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "tests/fuzz/particle_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize > (1u << 18))
        return 0;
    particle_fuzz::BeginInput();
    zR_ByteBuffer buffer(pData, static_cast<int>(nSize));
    zR_ByteReader reader(&buffer);
    std::string sType;
    if (!reader.ReadHeaderString(&sType) || sType != "rnd")
        return 0;
    zR_PartSysImpl_Rnd system(false);
    if (system.LoadBinary(&reader))
        particle_fuzz::RunRnd(system);
    return 0;
}
