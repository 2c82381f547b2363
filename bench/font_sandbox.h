// What the text benchmarks share: the system's DejaVu Sans (found through
// fontconfig) packed as "assets/fonts/sans.zrfnt" in a temporary install
// folder that is the working directory while the sandbox lives, and the
// engine pieces that load it, on the recording device.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "core/res_hub.h"
#include "platform/recording/recording_device.h"
#include "scene/text/font.h"
#include "scene/text/font_scramble.h"
#include "scene/textures/texture_impl.h"

class FontSandbox {
public:
    // sPattern is a mkdtemp pattern; on failure the reason is on stderr.
    bool Open(std::string sPattern)
    {
        std::ifstream in(SystemFontFile(), std::ios::binary);
        m_vFont.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (m_vFont.empty()) {
            std::fprintf(stderr, "no DejaVu Sans (tools/setup installs fonts-dejavu-core)\n");
            return false;
        }
        if (!mkdtemp(sPattern.data())) {
            std::fprintf(stderr, "no temporary folder\n");
            return false;
        }
        m_root = sPattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::create_directories(m_root / "assets" / "fonts");
        const std::vector<std::uint8_t> vPacked = ScrambleFontBytes(m_vFont.data(), m_vFont.size());
        std::ofstream out(m_root / "assets" / "fonts" / "sans.zrfnt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(vPacked.data()), static_cast<std::streamsize>(vPacked.size()));
        std::filesystem::current_path(m_root);
        return true;
    }

    ~FontSandbox()
    {
        if (m_root.empty())
            return;
        std::filesystem::current_path(m_previous);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }

    // The font file's own bytes, unpacked.
    const std::vector<std::uint8_t>& GetFontBytes() const { return m_vFont; }

private:
    static std::string SystemFontFile()
    {
        std::string sPath;
        if (FILE* pPipe = popen("fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null", "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pPipe))
                sPath += buffer;
            pclose(pPipe);
        }
        return sPath;
    }

    std::vector<std::uint8_t> m_vFont;
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

// The device, files and resource cache a font renders with, and the sandbox's
// font; pFont is null (said on stderr) when it did not load.
struct FontBenchEngine {
    zR_RecordingDevice device{1024, 768};
    zR_FileManager files;
    zR_ResHub hub;
    zR_FontPtr pFont;

    FontBenchEngine()
    {
        zR_RenderDevice::SetCurrent(&device);
        files.Init();
        zR_Texture_Impl::RegisterKind(hub);
        zR_Font::RegisterKind(hub);
        pFont = std::dynamic_pointer_cast<zR_Font>(hub.GetFont("assets/fonts/sans"));
        if (!pFont)
            std::fprintf(stderr, "the packed font did not load\n");
    }
    ~FontBenchEngine() { zR_RenderDevice::SetCurrent(nullptr); }
};
