// One Ogg file holding one Theora logical stream, read through an engine
// input stream: the Ogg pages and packets, the three headers and the decoder
// with the picture it last put out.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/files/in_stream_interface.h"

class zR_TheoraStream {
public:
    // The longest coded frame side taken when no device gives its own.
    static constexpr std::uint32_t kDefaultMaxSide = 16384;
    // The largest coded frame, whatever the sides: above any real clip (a
    // 1920 x 1080 one is half of it), and a level showing it, the decoder's
    // planes, the pixels and the texture together, stays below a hundred
    // megabytes (a frame of 4096 x 4096 holds hundreds, 16384 x 16384 gigabytes).
    static constexpr std::uint64_t kMaxFrameArea = 2048 * 2048;

    // Null when the input does not begin with the three Theora headers, the
    // frame rate has a zero term, a coded frame side is longer than nMaxSide
    // or the frame larger than kMaxFrameArea (the header alone would decide
    // how much memory the decoder takes) or the decoder cannot be made.
    // pSeveralStreams, when given, is set when the headers failed in a file
    // that begins more than one logical stream (a video with its sound).
    static std::unique_ptr<zR_TheoraStream> Open(const zR_InStreamPtr& pInput,
                                                 std::uint32_t nMaxSide = kDefaultMaxSide,
                                                 bool* pSeveralStreams = nullptr);

    ~zR_TheoraStream();
    zR_TheoraStream(const zR_TheoraStream&) = delete;
    zR_TheoraStream& operator=(const zR_TheoraStream&) = delete;

    // False at the end of the input. A later page that begins a stream
    // switches to that stream, so the file must hold a single one.
    bool NextPacket(ogg_packet& packet);
    // The next packet into the picture; false at the end or when the decoder
    // refuses the packet.
    bool DecodeNext();
    // The next packet decoded without picture output.
    bool SkipNext();
    // DecodeNext or SkipNext in two steps, so that another stream can decode
    // beside this one once this one is known to have its frame: the next
    // packet, false at the end of the input or when the decoder would refuse
    // it; then that packet decoded, false when the decoder refused it after all.
    bool NextDecodable(ogg_packet& packet);
    bool DecodePacket(ogg_packet& packet, bool bPicture);
    // For a seek: the next packet read and passed over without decoding.
    // The packets since the last key frame met are kept and the ones before
    // it dropped, so that decoding the kept ones brings the decoder where
    // decoding every packet would have. False at the end of the input, and
    // for a packet the decoder would refuse, which is not kept.
    bool PassNext();
    // Whether the next packet is a key frame the decoder takes, read ahead
    // without taking it: a seek onto one needs nothing it kept.
    bool NextIsKeyFrame();
    bool HasPassed() const { return !m_passed.empty(); }
    // The memory the kept packets take: their bytes and each one's own
    // record, so that a clip of empty frames is bounded too.
    std::size_t GetPassedBytes() const { return m_nPassedBytes; }
    // Decodes the oldest packet kept, without picture output.
    void DecodeNextPassed();
    void DropPassed();
    // The next packet is then the first frame again.
    void Rewind();
    void Close();

    // A packet th_decode_packetin refuses before decoding anything.
    static bool IsRefused(const ogg_packet& packet);

    const th_info& GetInfo() const { return m_info; }
    // Three planes; their data is null until a frame was decoded.
    const th_img_plane* GetPicture() const { return m_picture; }

private:
    // A packet kept by a seek; the Ogg layer's own copy is gone by the time
    // it is decoded.
    struct PassedPacket {
        std::vector<unsigned char> vBytes;
        ogg_int64_t nGranulePos = -1;
        ogg_int64_t nPacketNo = 0;
        bool bEndOfStream = false;
    };
    // What keeping a packet costs beside its bytes: its record, and the
    // allocator's share of its block.
    static constexpr std::size_t kPassedPacketCost = sizeof(PassedPacket) + 32;

    explicit zR_TheoraStream(zR_InStreamPtr pInput);
    bool ReadHeaders(std::uint32_t nMaxSide);
    // False at the end of the input.
    bool NextPage(ogg_page& page);
    // The next packet, taken (NextPacket) or left for the next read.
    bool ReadPacket(ogg_packet& packet, bool bTake);
    // The decoder keeps the setup of the first reading: giving it the headers
    // again would only allocate a new setup record on every rewind.
    bool SkipHeaders();
    bool DecodePacket(bool bPicture);
    int ReadInput(char* pBuffer, int nSize);
    void RewindInput();

    zR_InStreamPtr m_pInput;
    ogg_sync_state m_sync;
    ogg_stream_state m_stream;
    bool m_bStreamInit = false;
    // A page began a stream of another serial number than the one read.
    bool m_bOtherStream = false;
    // A peek took a gap with nothing after it.
    bool m_bGapTaken = false;
    th_info m_info;
    th_comment m_comment;
    th_dec_ctx* m_pDecoder = nullptr;
    th_ycbcr_buffer m_picture = {};
    std::deque<PassedPacket> m_passed;
    std::size_t m_nPassedBytes = 0;
};
