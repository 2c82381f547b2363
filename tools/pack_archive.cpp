// pack_archive: packs a game's "assets" folder into the encrypted archive
// "assets/data.pck" that the engine reads before the loose files.
//
//   pack_archive <assets folder> <output .pck> [--password TEXT]
//
// Entries are named "assets/<path below the folder>" in lower case, deflated
// where that is smaller and encrypted with the build's archive password
// unless another is given. The engine reads archive entries only as whole
// files: sounds and videos are opened as files and must also ship loose.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "build_settings.h"
#include "tools/fixtures/zip_writer.h"

namespace fs = std::filesystem;

namespace {

std::string EntryName(const fs::path& relative)
{
    std::string name = "assets/" + relative.generic_string();
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& vBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    vBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Usage()
{
    std::fprintf(stderr, "usage: pack_archive <assets folder> <output .pck> [--password TEXT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        return Usage();
    std::string password = ZEROVA_ARCHIVE_PASSWORD;
    if (argc == 5) {
        if (std::strcmp(argv[3], "--password") != 0)
            return Usage();
        password = argv[4];
    }
    const fs::path folder = argv[1];
    const fs::path output = argv[2];
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "pack_archive: %s is not a folder\n", folder.c_str());
        return 1;
    }

    std::vector<fs::path> vFiles;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end && !error; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        // The archive may be written into the folder it packs.
        if (fs::weakly_canonical(it->path(), error) == fs::weakly_canonical(output, error))
            continue;
        vFiles.push_back(it->path());
    }
    if (error) {
        std::fprintf(stderr, "pack_archive: cannot list %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::sort(vFiles.begin(), vFiles.end());

    std::random_device random;
    zR_ZipWriter writer(password, random());
    for (const fs::path& file : vFiles) {
        zR_ZipWriterEntry entry;
        entry.sName = EntryName(fs::relative(file, folder));
        if (!ReadWhole(file, entry.vData)) {
            std::fprintf(stderr, "pack_archive: cannot read %s\n", file.c_str());
            return 1;
        }
        if (entry.vData.size() > 0xffffffffu - 64) {
            std::fprintf(stderr, "pack_archive: %s is too large for the archive\n", file.c_str());
            return 1;
        }
        entry.bDeflate = DeflateRaw(entry.vData).size() < entry.vData.size();
        entry.bEncrypt = !password.empty();
        writer.Add(std::move(entry));
    }
    if (!writer.WriteTo(output.string())) {
        std::fprintf(stderr, "pack_archive: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("pack_archive: %zu files into %s\n", vFiles.size(), output.c_str());
    return 0;
}
