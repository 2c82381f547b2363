// JSON reading and writing throughput on a generated document of about 1 MB,
// ours next to RapidJSON on the same text. Prints both figures and their
// ratio per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/data/data_tree.h"
#include "core/formats/json_reader.h"
#include "core/formats/json_writer.h"

namespace {

// Records shaped like the saves: numbers of every kind, short texts with an
// escape or a non-ASCII letter, nested tables and arrays.
std::unique_ptr<zR_DataArray> MakeDocument(size_t nTargetBytes)
{
    auto root = std::make_unique<zR_DataArray>();
    std::string text;
    // The loop has no end condition: its one exit is the return in the size check below, so the
    // record count comes from the target size.
    for (int i = 0;; ++i) {
        zR_DataTable* record = root->AddTable();
        record->SetInt("id", i);
        // Every seventh name carries quotes that a writer must escape, the others the two UTF-8
        // bytes of an accented letter: record 7 is item_7 "quoted", record 8 is item_8 café.
        record->SetString("name", "item_" + std::to_string(i) + (i % 7 == 0 ? " \"quoted\"" : " caf\xC3\xA9"));
        record->SetFloat("score", static_cast<float>(i) * 0.37f);
        record->Set("weight", new zR_DataDouble(i * 1.0e-3 + 0.125));
        // The value is far beyond 32 bits, hence the LL suffix and the long node.
        record->Set("stamp", new zR_DataLong(1700000000000LL + i));
        record->SetBool("active", i % 3 == 0);
        zR_DataTable* position = record->AddTable("pos");
        // Both kinds of float occur, with and without a fraction: record 1000 gets x = 1000 and y
        // = 232.5.
        position->SetFloat("x", static_cast<float>(i % 1024));
        position->SetFloat("y", static_cast<float>(i % 768) + 0.5f);
        zR_DataArray* tags = record->AddArray("tags");
        // Zero to four tags: record 5 gets an empty array, record 9 gets tag0 to tag3.
        for (int t = 0; t < i % 5; ++t)
            tags->AddString("tag" + std::to_string(t));
        // Sizing the tree means writing all of it, so it is done only after each 64th record. The
        // document therefore holds a multiple of 64 records and may pass the target by part of a
        // batch.
        if (i % 64 == 63) {
            ToJsonText(*root, text, true);
            if (text.size() >= nTargetBytes)
                return root;
        }
    }
}

// The shortest time of one run of the work, in seconds. Ours and the peer's
// runs alternate, and the best of many rounds is kept, so that a busy machine
// slows neither side more than the other.
struct Pair {
    // Both start far above any real run, so the first round's std::min replaces them.
    double ours = 1.0e9;
    double peer = 1.0e9;
};

Pair MeasurePair(const std::function<void()>& ours, const std::function<void()>& peer)
{
    using Clock = std::chrono::steady_clock;
    // Both sides go through the same std::function call, so its small cost falls on each alike.
    auto time = [](const std::function<void()>& work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    ours(); // warm-up
    peer();
    Pair best;
    const Clock::time_point start = Clock::now();
    int rounds = 0;
    // At least 10 rounds run however slow the work is; after that 1.5 seconds or 200 rounds end
    // it. Pairs of 20 ms stop after about 75 rounds, pairs of 1 ms at 200, and pairs of half a
    // second still take 10 rounds, about 5 seconds.
    while (rounds < 10 || (rounds < 200 && std::chrono::duration<double>(Clock::now() - start).count() < 1.5)) {
        best.ours = std::min(best.ours, time(ours));
        best.peer = std::min(best.peer, time(peer));
        ++rounds;
    }
    return best;
}

// Both rates divide the same nBytes, so the ratio is simply the peer's time over ours, and above 1
// ours is faster. For 1,000,000 bytes in 0.010 s against 0.005 s it prints 100 MB/s, 200 MB/s and
// 0.50.
void Print(const char* szOurs, const char* szPeer, size_t nBytes, const Pair& pair)
{
    const double ours = static_cast<double>(nBytes) / pair.ours / 1.0e6;
    const double peer = static_cast<double>(nBytes) / pair.peer / 1.0e6;
    std::printf("%-24s %8.1f MB/s   %-24s %8.1f MB/s   ratio %5.2f\n", szOurs, ours, szPeer, peer, ours / peer);
}

} // namespace

int main()
{
    const std::unique_ptr<zR_DataArray> tree = MakeDocument(1 << 20);
    std::string compact;
    ToJsonText(*tree, compact, true);
    std::string styled;
    ToJsonText(*tree, styled, false);
    std::printf("document: %zu bytes compact, %zu bytes styled\n", compact.size(), styled.size());

    // Each run adds something from its result to this volatile, so the compiler can not drop the
    // work as unused.
    volatile size_t sink = 0;
    // Parsed once, outside the timing: both RapidJSON writers below walk this tree, as ours walk
    // the generated one.
    rapidjson::Document document;
    document.Parse(compact.data(), compact.size());

    // Each reading run builds a whole tree and destroys it before the clock stops, so freeing the
    // nodes counts on both sides.
    Print("zR_JsonParser read", "RapidJSON read", compact.size(), MeasurePair(
              [&] {
                  zR_JsonParser parser(compact.data(), compact.data() + compact.size());
                  std::unique_ptr<zR_Data> value(parser.ReadValue());
                  sink = sink + (value ? 1 : 0);
              },
              [&] {
                  rapidjson::Document peer;
                  peer.Parse(compact.data(), compact.size());
                  sink = sink + (peer.HasParseError() ? 0 : 1);
              }));
    Print("zR_JsonWriter compact", "RapidJSON Writer", compact.size(), MeasurePair(
              [&] {
                  // The text starts empty in each run, as the peer's buffer does, so growing the
                  // output is part of both times.
                  std::string text;
                  ToJsonText(*tree, text, true);
                  sink = sink + text.size();
              },
              [&] {
                  rapidjson::StringBuffer buffer;
                  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                  document.Accept(writer);
                  sink = sink + buffer.GetSize();
              }));
    Print("zR_JsonWriter styled", "RapidJSON PrettyWriter", styled.size(), MeasurePair(
              [&] {
                  std::string text;
                  ToJsonText(*tree, text, false);
                  sink = sink + text.size();
              },
              [&] {
                  rapidjson::StringBuffer buffer;
                  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
                  // One tab a level replaces RapidJSON's default of four spaces, which would have
                  // the peer write more bytes.
                  writer.SetIndent('\t', 1);
                  document.Accept(writer);
                  sink = sink + buffer.GetSize();
              }));
    return 0;
}
