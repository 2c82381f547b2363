// What the file-reading fuzz targets share: one sandbox per process (a
// temporary install folder as the working directory and a save folder, see
// tests/support/file_support.h) with a file manager over it, a recording
// device for textures, and a silent log.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/file_manager.h"
#include "core/log.h"
#include "platform/recording/recording_device.h"
#include "tests/support/file_support.h"

class FuzzFiles {
public:
    static FuzzFiles& Get()
    {
        static FuzzFiles s_files;
        return s_files;
    }

    // Writes the bytes as the file at path below the install folder ("assets/x.xml").
    void Put(const std::string& path, const std::uint8_t* pData, std::size_t nSize)
    {
        file_test::WriteHostFile(m_sandbox.Install() / path, std::string(reinterpret_cast<const char*>(pData), nSize));
    }

    // Small, since the recording device clears its pixels every frame.
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    file_test::Sandbox& Sandbox() { return m_sandbox; }
    zR_RecordingDevice& Device() { return m_device; }

private:
    FuzzFiles() : m_device(kWidth, kHeight)
    {
        SetLogSink([](std::string_view) {});
        m_files.Init();
        zR_RenderDevice::SetCurrent(&m_device);
    }

    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    zR_RecordingDevice m_device;
};

// Reads the fuzzer's bytes from the front: small numbers that steer a target.
class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    std::uint8_t Byte() { return m_nPos < m_nSize ? m_pData[m_nPos++] : 0; }
    int SignedByte() { return static_cast<std::int8_t>(Byte()); }
    // Up to nMax bytes as text.
    std::string Text(std::size_t nMax)
    {
        const std::size_t n = std::min(nMax, m_nSize - m_nPos);
        std::string text(reinterpret_cast<const char*>(m_pData + m_nPos), n);
        m_nPos += n;
        return text;
    }
    const std::uint8_t* Rest() const { return m_pData + m_nPos; }
    std::size_t RestSize() const { return m_nSize - m_nPos; }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};
