// What puzzle pieces are cut from: the picture, decoded once and shared
// through the resource cache, and the masks, registered by path in one
// process-wide cache and decoded at their first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/resource.h"

class zA_PuzzleRes : public zR_Resource {
public:
    ~zA_PuzzleRes() override;
    // path + ".png", else path + ".jpg".
    bool Load(const std::string& path) override;

    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }
    // Blue, green, red, alpha; empty until loaded.
    const std::vector<std::uint8_t>& GetPixels() const { return m_vPixels; }

private:
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    std::vector<std::uint8_t> m_vPixels;
};

class zA_PuzzleMask {
public:
    explicit zA_PuzzleMask(std::string sPath) : m_sPath(std::move(sPath)) {}
    virtual ~zA_PuzzleMask();

    // Decodes the file when that has not happened yet; false when it is missing.
    bool EnsureLoaded();
    bool IsLoaded() const { return m_bLoaded; }
    const std::string& GetPath() const { return m_sPath; }
    uint32_t GetWidth();
    uint32_t GetHeight();
    // 0 outside the mask.
    std::uint8_t GetAlpha(uint32_t nX, uint32_t nY);

private:
    bool m_bLoaded = false;
    std::string m_sPath;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    std::vector<std::uint8_t> m_vData;
};

using zA_PuzzleMaskPtr = std::shared_ptr<zA_PuzzleMask>;

// Replaces the entry of that path by a new mask that is not loaded yet;
// false for an empty path.
bool LoadPuzzleMask(const std::string& sPath);
// Empty when the path was never registered.
zA_PuzzleMaskPtr GetPuzzleMask(const std::string& sPath);
void ClearPuzzleMasks();
