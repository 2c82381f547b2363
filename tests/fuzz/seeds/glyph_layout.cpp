// Writes the seed corpus of fuzz_glyph_layout below the folder it is given:
// marked-up texts with every kind of tag, each after the four bytes that
// pick the wrap width, the flags and the bounds.
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "fuzz_glyph_layout";
    std::filesystem::create_directories(folder);
    const char* const kTexts[] = {
        ("The <b>old lighthouse</b> keeper left a note: <color r=\"1\" g=\"0.8\" b=\"0.2\">follow the gulls</color>, "
         "and never open the blue door."),
        "x<sym_star>_</sym_star>y<sym_no>_</sym_no>z <i>no face</i> <bi>both</bi> <<> <x> <",
        "\xE4\xB7\x80\xE4\xB7\x81 \xC3\xA4\xE2\x82\xAC\nsecond line\n\nwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
        "<color r=\"nan\" g=\"inf\" b=\"-1\">odd</color> <colorr=\"0.5\">tight</color> \xF0\x9F\x98",
    };
    int nSeed = 0;
    for (const char* szText : kTexts) {
        for (const std::string& sHeader : {std::string("\x28\x01\x40\x06", 4), std::string("\xF0\x00\x00\x00", 4)}) {
            std::ofstream out(folder / ("seed_" + std::to_string(nSeed++)), std::ios::binary);
            out << sHeader << szText;
        }
    }
    return 0;
}
