// Load time of one large complex animation in its two forms: the ".anm"
// object stream against the XML text of the same model (parsed with tinyxml2
// and read into the model). Both start from bytes in memory, so the figures
// leave the disk out. Prints the median of several loads of each form.
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/complex/complex_anim_res.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "tools/fixtures/anm_writer.h"

namespace {

// The loops create kObjects / 2 parents, so this count has to stay even for the ids to run from 0
// to kObjects - 1 without a gap.
constexpr int kObjects = 200;   // 100 top-level objects with one child each
constexpr int kFunctions = 10;
constexpr int kTracks = 50;     // per function
constexpr int kLines = 4;       // per track
constexpr int kKeys = 20;       // per line
constexpr int kRuns = 9;

// The two arrays run in parallel: index l picks the same property in the binary and in the XML
// form. MakeXml also relies on index 2 being the angle and index 3 being alpha, so a reordering
// has to change its unit conversion too.
const std::uint8_t kLineCodes[kLines] = {0, 1, 7, 8};
const char* const kLineNames[kLines] = {"pos_x", "pos_y", "angle", "alpha"};

float KeyValue(int nFunction, int nTrack, int nLine, int nKey)
{
    return static_cast<float>((nFunction * 7 + nTrack * 3 + nLine * 5 + nKey) % 50);
}

anm_writer::Animation MakeBinary()
{
    using namespace anm_writer;
    Animation animation;
    animation.resources = std::vector<std::pair<std::uint16_t, std::string>>{{1, "pics/part"}};
    for (int i = 0; i < kObjects / 2; ++i) {
        Object parent;
        // Parents take the even ids and their children the odd ones, so pair 3 is 6 and 7. The XML
        // names the same objects "o6" and "o7".
        parent.id = static_cast<std::uint16_t>(2 * i);
        parent.resourceId = 1;
        parent.posX = static_cast<float>(i);
        parent.posY = static_cast<float>(i * 2);
        Object child;
        child.id = static_cast<std::uint16_t>(2 * i + 1);
        child.resourceId = 1;
        child.posX = 5.0f;
        parent.children.push_back(child);
        animation.objects.push_back(parent);
    }
    for (int f = 0; f < kFunctions; ++f) {
        Function function;
        function.name = "func" + std::to_string(f);
        function.loop = f % 2 == 0;
        for (int t = 0; t < kTracks; ++t) {
            Track track;
            // Steps of 4 over 50 tracks stay below 200, so no two tracks of one function share an
            // object. The function number shifts the start: function 1, track 49 gives 13 + 196 =
            // 209, which wraps to object 9.
            track.objectId = static_cast<std::uint16_t>((f * 13 + t * 4) % kObjects);
            for (int l = 0; l < kLines; ++l) {
                Line line;
                line.param = kLineCodes[l];
                for (int k = 0; k < kKeys; ++k) {
                    Key key;
                    key.t = 0.1f * static_cast<float>(k);
                    key.value = KeyValue(f, t, l, k);
                    // Cycles through the codes 0 to 3, so each line mixes four interpolations; the
                    // XML writes the same k % 4.
                    key.interpolation = static_cast<std::uint8_t>(k % 4);
                    line.keys.push_back(key);
                }
                track.lines.push_back(line);
            }
            function.tracks.push_back(track);
        }
        animation.functions.push_back(function);
    }
    return animation;
}

// The same model as XML; the binary form stores angles in degrees and alpha
// as 0..255, the XML form as radians and 0..1.
std::string MakeXml()
{
    std::string sXml = "<animation type=\"complex\"><objs>\n";
    for (int i = 0; i < kObjects / 2; ++i) {
        sXml += "<obj name=\"o" + std::to_string(2 * i) + "\" res=\"pics/part\" pos_x=\"" + std::to_string(i) +
                "\" pos_y=\"" + std::to_string(i * 2) + "\"><obj name=\"o" + std::to_string(2 * i + 1) +
                "\" res=\"pics/part\" pos_x=\"5\"/></obj>\n";
    }
    sXml += "</objs><funcs>\n";
    char szKey[128];
    for (int f = 0; f < kFunctions; ++f) {
        sXml += "<func name=\"func" + std::to_string(f) + "\" loop=\"" + (f % 2 == 0 ? "1" : "0") + "\">\n";
        for (int t = 0; t < kTracks; ++t) {
            sXml += "<obj name=\"o" + std::to_string((f * 13 + t * 4) % kObjects) + "\">";
            for (int l = 0; l < kLines; ++l) {
                sXml += std::string("<anim tp=\"") + kLineNames[l] + "\">";
                for (int k = 0; k < kKeys; ++k) {
                    float fValue = KeyValue(f, t, l, k);
                    // The shared value is in the binary form's units and is converted here only
                    // for the XML. A value of 45 becomes about 0.785 as an angle and about 0.176
                    // as alpha.
                    if (l == 2)
                        fValue = fValue * 3.141592f / 180.0f;
                    else if (l == 3)
                        fValue /= 255.0f;
                    // %g keeps at most six significant digits, so the text stays short and well
                    // within the 128 characters of szKey, while converted values are rounded
                    // slightly against the binary form.
                    std::snprintf(szKey, sizeof(szKey), "<fr t=\"%g\" v=\"%g\" i=\"%d\"/>", 0.1 * k, fValue, k % 4);
                    sXml += szKey;
                }
                sXml += "</anim>";
            }
            sXml += "</obj>\n";
        }
        sXml += "</func>\n";
    }
    return sXml + "</funcs></animation>\n";
}

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    // The double-based duration keeps fractions of a millisecond, which an integer one would cut
    // off.
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Runs load kRuns times and returns the middle time, or -1 as soon as one run reports failure. The
// clock stops after load has returned, so the destruction of the model and the count of its keys,
// both inside the callables, are part of the figure for either form.
template <class Load>
double MedianMs(const Load& load)
{
    std::vector<double> vTimes;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!load()) {
            std::printf("load failed\n");
            return -1.0;
        }
        vTimes.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(vTimes.begin(), vTimes.end());
    // With nine sorted times this is index 4, with four times on each side; one slow run cannot
    // move it far.
    return vTimes[vTimes.size() / 2];
}

// Walks functions, tracks and lines and adds up their keys. The generated model has 10 x 50 x 4 x
// 20 = 40,000 keys, so the two printed counts show whether both loaders read the whole of it.
std::size_t CountKeys(const zR_ComplexAnimRes& res)
{
    std::size_t nKeys = 0;
    for (const auto& function : res.m_mFunctions) {
        for (const auto& track : function.second->m_mTracks) {
            for (const auto& pLine : track.second->m_vLines)
                nKeys += pLine->m_vFrames.size();
        }
    }
    return nKeys;
}

} // namespace

int main()
{
    // Both inputs are built once, before any clock starts, so generating them costs the
    // measurements nothing.
    const std::vector<std::uint8_t> vAnm = anm_writer::WriteAnm(MakeBinary()).bytes;
    const std::string sXml = MakeXml();
    std::size_t nKeysAnm = 0;
    std::size_t nKeysXml = 0;

    const double fAnmMs = MedianMs([&] {
        // Buffer, reader and model are new in each run, so each load starts at the first byte and
        // fills an empty model.
        zR_ByteBuffer buffer(vAnm.data(), static_cast<int>(vAnm.size()));
        zR_ByteReader reader(&buffer);
        std::string sType;
        zR_ComplexAnimRes res;
        // The order matters: the type string stands ahead of the model in the stream and has to be
        // consumed before LoadBinary reads on from there.
        if (!reader.ReadHeaderString(&sType) || sType != "complex" || !res.LoadBinary(&reader))
            return false;
        nKeysAnm = CountKeys(res);
        return true;
    });
    const double fXmlMs = MedianMs([&] {
        tinyxml2::XMLDocument document;
        if (document.Parse(sXml.c_str(), sXml.size()) != tinyxml2::XML_SUCCESS)
            return false;
        zR_ComplexAnimRes res;
        res.LoadXml(&document);
        nKeysXml = CountKeys(res);
        return true;
    });

    std::printf("complex animation: %d objects, %d functions x %d tracks x %d lines x %d keys\n", kObjects,
                kFunctions, kTracks, kLines, kKeys);
    std::printf("keys read: anm %zu, xml %zu\n", nKeysAnm, nKeysXml);
    std::printf("anm: %8zu bytes  median load %8.2f ms\n", vAnm.size(), fAnmMs);
    std::printf("xml: %8zu bytes  median load %8.2f ms\n", sXml.size(), fXmlMs);
    // A failed binary load leaves -1 here, and this test keeps it out of the division.
    if (fAnmMs > 0.0)
        std::printf("xml / anm load time: %.2f\n", fXmlMs / fAnmMs);
    return 0;
}
