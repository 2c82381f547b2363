// The sandbox of the texture tests: a temporary install folder as the working
// directory with a file manager over it, a recording device published as the
// current device, and the log captured; and the check that a texture's hit
// test in its own space answers as its hit test through a draw state.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "platform/recording/recording_device.h"
#include "scene/textures/texture.h"
#include "support/log_support.h"
#include "tools/fixtures/image_writer.h"

namespace texture_test {

namespace fs = std::filesystem;

class TextureSandbox {
public:
    explicit TextureSandbox(int nWidth = 640, int nHeight = 480) : m_device(nWidth, nHeight)
    {
        char pattern[] = "/tmp/zerova_textures_XXXXXX";
        m_root = mkdtemp(pattern);
        fs::create_directories(m_root / "assets");
        m_previousDirectory = fs::current_path();
        fs::current_path(m_root);
        m_pFiles = std::make_unique<zR_FileManager>();
        m_pFiles->Init();
        zR_RenderDevice::SetCurrent(&m_device);
    }
    ~TextureSandbox()
    {
        zR_RenderDevice::SetCurrent(nullptr);
        m_pFiles.reset();
        fs::current_path(m_previousDirectory);
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    TextureSandbox(const TextureSandbox&) = delete;
    TextureSandbox& operator=(const TextureSandbox&) = delete;

    // name is relative to the install folder, e.g. "assets/pic.png".
    void Put(const std::string& name, const std::vector<std::uint8_t>& vBytes)
    {
        fs::create_directories((m_root / name).parent_path());
        ASSERT_TRUE(zR_ImageWriter::WriteFile((m_root / name).string(), vBytes)) << name;
    }

    zR_RecordingDevice& Device() { return m_device; }
    fs::path Root() const { return m_root; }
    LogCapture& Log() { return m_log; }

private:
    fs::path m_root;
    fs::path m_previousDirectory;
    zR_RecordingDevice m_device;
    std::unique_ptr<zR_FileManager> m_pFiles;
    LogCapture m_log;
};

// The fixture's RGBA pixels as the engine keeps them: B, G, R, A.
inline std::vector<std::uint8_t> ToBgra(const zR_FixtureImage& image)
{
    std::vector<std::uint8_t> vBgra(image.vRgba.size());
    for (std::size_t i = 0; i < vBgra.size(); i += 4) {
        vBgra[i + 0] = image.vRgba[i + 2];
        vBgra[i + 1] = image.vRgba[i + 1];
        vBgra[i + 2] = image.vRgba[i + 0];
        vBgra[i + 3] = image.vRgba[i + 3];
    }
    return vBgra;
}

// HitTestLocal and HitTest with an identity draw state showing the frame,
// at every half pixel over the frame's rectangle and two pixels around it:
// both must answer alike. Answers the points hit, so that a caller can see
// the grid met solid and transparent pixels.
inline int ExpectLocalHitTestAsIdentity(const zR_Texture& texture, int nFrame)
{
    zR_DrawState identity;
    identity.m_nFrame = nFrame;
    const zR_Rect rect = texture.GetFrameRect(nFrame);
    int nHits = 0;
    for (float fY = rect.y - 2.0f; fY <= rect.y + rect.h + 2.0f; fY += 0.5f) {
        for (float fX = rect.x - 2.0f; fX <= rect.x + rect.w + 2.0f; fX += 0.5f) {
            const bool bHit = texture.HitTest(fX, fY, identity);
            EXPECT_EQ(texture.HitTestLocal(fX, fY, nFrame), bHit) << "frame " << nFrame << " at " << fX << ", " << fY;
            nHits += bHit ? 1 : 0;
        }
    }
    return nHits;
}

} // namespace texture_test
