// JSON reading and writing throughput on a generated document of about 1 MB,
// ours next to RapidJSON on the same text. Prints one figure per line.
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
    for (int i = 0;; ++i) {
        zR_DataTable* record = root->AddTable();
        record->SetInt("id", i);
        record->SetString("name", "item_" + std::to_string(i) + (i % 7 == 0 ? " \"quoted\"" : " caf\xC3\xA9"));
        record->SetFloat("score", static_cast<float>(i) * 0.37f);
        record->Set("weight", new zR_DataDouble(i * 1.0e-3 + 0.125));
        record->Set("stamp", new zR_DataLong(1700000000000LL + i));
        record->SetBool("active", i % 3 == 0);
        zR_DataTable* position = record->AddTable("pos");
        position->SetFloat("x", static_cast<float>(i % 1024));
        position->SetFloat("y", static_cast<float>(i % 768) + 0.5f);
        zR_DataArray* tags = record->AddArray("tags");
        for (int t = 0; t < i % 5; ++t)
            tags->AddString("tag" + std::to_string(t));
        if (i % 64 == 63) {
            ToJsonText(*root, text, true);
            if (text.size() >= nTargetBytes)
                return root;
        }
    }
}

// Runs the work until half a second has passed and answers MB/s.
double Measure(size_t nBytes, const std::function<void()>& work)
{
    using Clock = std::chrono::steady_clock;
    work(); // warm-up
    int runs = 0;
    const Clock::time_point start = Clock::now();
    double seconds = 0.0;
    do {
        work();
        ++runs;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.5);
    return static_cast<double>(nBytes) * runs / seconds / 1.0e6;
}

void Print(const char* szWhat, double fMegabytesPerSecond)
{
    std::printf("%-28s %9.1f MB/s\n", szWhat, fMegabytesPerSecond);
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

    volatile size_t sink = 0;
    Print("zR_JsonParser read", Measure(compact.size(), [&] {
              zR_JsonParser parser(compact.data(), compact.data() + compact.size());
              std::unique_ptr<zR_Data> value(parser.ReadValue());
              sink = sink + (value ? 1 : 0);
          }));
    Print("RapidJSON read", Measure(compact.size(), [&] {
              rapidjson::Document document;
              document.Parse(compact.data(), compact.size());
              sink = sink + (document.HasParseError() ? 0 : 1);
          }));

    Print("zR_JsonWriter compact", Measure(compact.size(), [&] {
              std::string text;
              ToJsonText(*tree, text, true);
              sink = sink + text.size();
          }));
    rapidjson::Document document;
    document.Parse(compact.data(), compact.size());
    Print("RapidJSON Writer", Measure(compact.size(), [&] {
              rapidjson::StringBuffer buffer;
              rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
              document.Accept(writer);
              sink = sink + buffer.GetSize();
          }));
    Print("zR_JsonWriter styled", Measure(styled.size(), [&] {
              std::string text;
              ToJsonText(*tree, text, false);
              sink = sink + text.size();
          }));
    Print("RapidJSON PrettyWriter", Measure(styled.size(), [&] {
              rapidjson::StringBuffer buffer;
              rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
              writer.SetIndent('\t', 1);
              document.Accept(writer);
              sink = sink + buffer.GetSize();
          }));
    return 0;
}
