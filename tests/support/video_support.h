// The clips the video tests share, made at test time with the Theora encoder,
// and how a test tells which frame a picture shows.
#pragma once

#include <gtest/gtest.h>
#include <theora/codec.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/data/data_table.h"
#include "core/files/in_stream_interface.h"
#include "core/messages/listener_base.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "scene/video/video_clock.h"
#include "tools/fixtures/video_writer.h"

namespace video_test {

constexpr int kSide = 32;

inline zR_FixtureVideoFormat Format(int nPixelFormat = 0, int nFpsNumerator = 10, int nFpsDenominator = 1)
{
    zR_FixtureVideoFormat format;
    format.nPixelFormat = nPixelFormat;
    format.nFpsNumerator = nFpsNumerator;
    format.nFpsDenominator = nFpsDenominator;
    return format;
}

// Frame k is grey with luma 16 + 20 k.
inline std::vector<zR_FixtureFrame> StepFrames(const zR_FixtureVideoFormat& format, int nFrames = 10)
{
    std::vector<zR_FixtureFrame> vFrames;
    for (int k = 0; k < nFrames; ++k)
        vFrames.push_back(
            zR_VideoWriter::MakeFlat(format, {static_cast<std::uint8_t>(16 + 20 * k), 128, 128}));
    return vFrames;
}

inline std::vector<std::uint8_t> StepClip(const zR_FixtureVideoFormat& format = Format(), int nFrames = 10)
{
    return zR_VideoWriter::Theora(format, StepFrames(format, nFrames));
}

// Frame k carries its units in the left half and its tens in the right, each
// as luma 16 + 20 digit: long clips whose every frame is known. The encoder
// makes every such frame a key frame.
inline zR_FixtureFrame NumberedFrame(const zR_FixtureVideoFormat& format, int k)
{
    const zR_FixtureYCbCr units = {static_cast<std::uint8_t>(16 + 20 * (k % 10)), 128, 128};
    const zR_FixtureYCbCr tens = {static_cast<std::uint8_t>(16 + 20 * (k / 10 % 10)), 128, 128};
    const zR_FixtureYCbCr quadrants[4] = {units, tens, units, tens};
    return zR_VideoWriter::MakeQuadrants(format, quadrants);
}

inline std::vector<std::uint8_t> NumberedClip(int nFrames)
{
    const zR_FixtureVideoFormat format = Format();
    return zR_VideoWriter::Theora(format, nFrames, [&](int k) { return NumberedFrame(format, k); });
}

// The writer's moving pattern over the whole frame: a decoder not brought to
// frame k - 1 shows frame k wrong.
inline std::vector<std::uint8_t> MovingClip(int nFrames, int nKeyFrameInterval, std::uint32_t nSeed = 1)
{
    zR_FixtureVideoFormat format = Format();
    format.nKeyFrameInterval = nKeyFrameInterval;
    return zR_VideoWriter::Theora(format, nFrames, [&](int k) {
        zR_FixtureFrame frame = zR_VideoWriter::MakeFlat(format, {128, 128, 128});
        zR_VideoWriter::DrawMoving(format, k, 0, nSeed, frame);
        return frame;
    });
}

// Numbered frames over the moving pattern in their bottom quarter, which has
// the encoder code them from each other, with key frames at the interval only.
inline std::vector<std::uint8_t> NumberedMovingClip(int nFrames, int nKeyFrameInterval)
{
    zR_FixtureVideoFormat format = Format();
    format.nKeyFrameInterval = nKeyFrameInterval;
    return zR_VideoWriter::Theora(format, nFrames, [&](int k) {
        zR_FixtureFrame frame = NumberedFrame(format, k);
        zR_VideoWriter::DrawMoving(format, k, format.nCodedHeight * 3 / 4, 1, frame);
        return frame;
    });
}

// The frames of a Theora clip that are key frames.
inline std::vector<int> KeyFramesOf(const std::vector<std::uint8_t>& vClip)
{
    constexpr std::size_t kHeaders = 3;
    std::vector<std::vector<std::uint8_t>> vPackets = zR_VideoWriter::PacketsOf(vClip);
    std::vector<int> vKeyFrames;
    for (std::size_t i = kHeaders; i < vPackets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = vPackets[i].data();
        packet.bytes = static_cast<long>(vPackets[i].size());
        if (th_packet_iskeyframe(&packet) == 1)
            vKeyFrames.push_back(static_cast<int>(i - kHeaders));
    }
    return vKeyFrames;
}

// The digit whose grey (the converted luma 16 + 20 digit) is nearest; -1 when
// none is within a few steps of the lossy coding.
inline int DigitOfGrey(int nGrey)
{
    for (int nDigit = 0; nDigit < 10; ++nDigit) {
        const int nExpected = (298 * 20 * nDigit + 128) >> 8;
        if (std::abs(nGrey - nExpected) <= 6)
            return nDigit;
    }
    return -1;
}

// The pixel's green byte of a B, G, R, A picture nWidth pixels wide.
inline int GreyAt(const std::uint8_t* pBgra, int nWidth, int nX, int nY)
{
    return pBgra[(static_cast<std::size_t>(nY) * nWidth + nX) * 4 + 1];
}

// The frame a step clip's picture shows; -1 when it is none of them.
inline int StepFrameShown(const std::uint8_t* pBgra, int nWidth = kSide)
{
    return DigitOfGrey(GreyAt(pBgra, nWidth, nWidth / 2, nWidth / 2));
}

inline int NumberedFrameShown(const std::uint8_t* pBgra, int nWidth = kSide)
{
    const int nUnits = DigitOfGrey(GreyAt(pBgra, nWidth, nWidth / 4, nWidth / 2));
    const int nTens = DigitOfGrey(GreyAt(pBgra, nWidth, nWidth * 3 / 4, nWidth / 2));
    return nUnits < 0 || nTens < 0 ? -1 : nTens * 10 + nUnits;
}

// Alpha planes of the coded frame: the left half transparent, the right half
// 100 + 10 k in frame k.
inline std::vector<std::vector<std::uint8_t>> AlphaPlanes(int nFrames, int nBase = 100)
{
    std::vector<std::vector<std::uint8_t>> vPlanes;
    for (int k = 0; k < nFrames; ++k) {
        std::vector<std::uint8_t> vPlane(static_cast<std::size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x)
                vPlane[static_cast<std::size_t>(y) * kSide + x] =
                    x < kSide / 2 ? 0 : static_cast<std::uint8_t>(nBase + 10 * k);
        }
        vPlanes.push_back(std::move(vPlane));
    }
    return vPlanes;
}

inline std::vector<std::uint8_t> LittleEndian32(std::uint32_t nValue)
{
    return {static_cast<std::uint8_t>(nValue), static_cast<std::uint8_t>(nValue >> 8),
            static_cast<std::uint8_t>(nValue >> 16), static_cast<std::uint8_t>(nValue >> 24)};
}

// Counts the rewinds of the stream it wraps.
class CountingStream : public zR_InStreamInterface {
public:
    explicit CountingStream(zR_InStreamPtr pInner) : m_pInner(std::move(pInner)) {}
    std::uint32_t GetSize() override { return m_pInner->GetSize(); }
    int GetPosition() override { return m_pInner->GetPosition(); }
    bool IsEof() override { return m_pInner->IsEof(); }
    bool Seek(std::uint32_t nPosition) override
    {
        ++m_nSeeks;
        return m_pInner->Seek(nPosition);
    }
    int Read(int nSize, void* pDestination) override { return m_pInner->Read(nSize, pDestination); }
    bool ReadToBuffer(int nSize, std::vector<std::uint8_t>& vBytes) override
    {
        return m_pInner->ReadToBuffer(nSize, vBytes);
    }

    int m_nSeeks = 0;

private:
    zR_InStreamPtr m_pInner;
};

// A clock that moves on by its step each time it is read, so that whatever
// is timed between two readings takes one step; at a step of 0 it stands
// still, and nothing the tests time ever takes long.
class SteppingVideoClock {
public:
    void SetStep(double fSeconds)
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        m_pState->fStep = fSeconds;
    }
    // Where it stands, without moving it.
    double Now() const
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        return m_pState->fNow;
    }
    // Reads of it, copies included, move the one clock; a player's helper
    // threads read it too.
    zR_VideoClock Get() const
    {
        return [pState = m_pState] {
            std::lock_guard<std::mutex> lock(pState->mutex);
            pState->fNow += pState->fStep;
            return pState->fNow;
        };
    }

private:
    struct State {
        std::mutex mutex;
        double fNow = 0.0;
        double fStep = 0.0;
    };
    std::shared_ptr<State> m_pState = std::make_shared<State>();
};

// Hears "Command_ShowSubtitles" for its lifetime; each message as "show 1 <text id>" or "show 0".
class SubtitleListener : public zR_Listener {
public:
    explicit SubtitleListener(zR_Mediator& bus) : m_bus(bus) { m_bus.Subscribe(Command_ShowSubtitles, this); }
    ~SubtitleListener() override { m_bus.Unsubscribe(Command_ShowSubtitles, this); }

    void OnMessage(const zR_MessageId&, zR_DataTable* pTable) override
    {
        std::string sText = "no table";
        if (pTable) {
            int32_t nShow = -1;
            pTable->ReadInt("show", nShow);
            sText = "show " + std::to_string(nShow);
            std::string sId;
            if (pTable->ReadString("text_id", sId))
                sText += " " + sId;
            if (pTable->GetSize() != (nShow == 1 ? 2u : 1u))
                sText += " (other keys)";
        }
        m_vMessages.push_back(sText);
    }
    // The messages so far; forgets them.
    std::vector<std::string> Take() { return std::exchange(m_vMessages, {}); }

private:
    zR_Mediator& m_bus;
    std::vector<std::string> m_vMessages;
};

} // namespace video_test
