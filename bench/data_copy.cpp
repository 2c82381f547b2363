// Deep copy and key look-up of a 1,000-key data table, with std::map of plain
// values beside them as the bare-container floor.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"

namespace {

constexpr int kKeys = 1000;

std::string KeyName(int nIndex)
{
    return "key_" + std::to_string(nIndex);
}

// Mixed kinds, as a property table or a save holds them; every tenth value is
// a small nested table so the copy recurses.
zR_DataTable MakeTable()
{
    zR_DataTable table;
    for (int i = 0; i < kKeys; ++i) {
        const std::string sKey = KeyName(i);
        // The remainder picks the kind: 200 keys each for integers, floats, strings and booleans.
        // The last 200 are split by i % 10 into 100 nested tables (4, 14, ... 994) and 100 doubles
        // (9, 19, ... 999).
        switch (i % 5) {
        case 0: table.SetInt(sKey, i); break;
        case 1: table.SetFloat(sKey, i * 0.5f); break;
        case 2: table.SetString(sKey, "value number " + std::to_string(i)); break;
        case 3: table.SetBool(sKey, i % 2 == 0); break;
        default:
            if (i % 10 == 4) {
                zR_DataTable* pChild = table.AddTable(sKey);
                pChild->SetInt("x", i);
                pChild->SetInt("y", -i);
                pChild->AddArray("list")->AddString("item");
            } else {
                table.Set(sKey, new zR_DataDouble(i * 0.25));
            }
        }
    }
    return table;
}

std::vector<std::string> MakeKeys()
{
    std::vector<std::string> vKeys;
    // 7919 shares no factor with 1000, so the products visit each key exactly once in a scattered
    // order: 0, 919, 838 and so on. Changing kKeys to a multiple of 7919 would break this.
    for (int i = 0; i < kKeys; ++i)
        vKeys.push_back(KeyName((i * 7919) % kKeys));
    return vKeys;
}

void BM_DataTableClone(benchmark::State& state)
{
    const zR_DataTable table = MakeTable();
    for (auto _ : state) {
        // The copy is owned by the loop body, so each iteration times its destruction as well as
        // the cloning.
        std::unique_ptr<zR_Data> pCopy(table.Clone());
        benchmark::DoNotOptimize(pCopy.get());
    }
    // Counts top-level keys only; what the nested tables hold is part of the cost but not of the
    // item count.
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_DataTableClone);

void BM_StdMapOfStringsCopy(benchmark::State& state)
{
    // Holds strings only and no nested values, so it is a lower mark for the copy and not the same
    // content. As above, destroying the copy is timed.
    std::map<std::string, std::string> mPlain;
    for (int i = 0; i < kKeys; ++i)
        mPlain[KeyName(i)] = "value number " + std::to_string(i);
    for (auto _ : state) {
        std::map<std::string, std::string> mCopy(mPlain);
        benchmark::DoNotOptimize(&mCopy);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StdMapOfStringsCopy);

void BM_DataTableAtKey(benchmark::State& state)
{
    const zR_DataTable table = MakeTable();
    // The keys are built before the loop, so making the strings is not timed.
    const std::vector<std::string> vKeys = MakeKeys();
    for (auto _ : state) {
        for (const std::string& sKey : vKeys)
            benchmark::DoNotOptimize(table.AtKey(sKey));
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_DataTableAtKey);

void BM_DataTableReadInt(benchmark::State& state)
{
    const zR_DataTable table = MakeTable();
    const std::vector<std::string> vKeys = MakeKeys();
    for (auto _ : state) {
        for (const std::string& sKey : vKeys) {
            // Each key costs one look-up for the kind check, and the 900 scalar keys a second one
            // inside ReadInt. The item count still covers all 1,000 keys. The unguarded AsTable
            // call relies on MakeTable having stored each of these keys.
            int32_t nValue = 0;
            // Nested tables log a conversion error: read only the scalar keys.
            if (table.AtKey(sKey)->AsTable() == nullptr)
                benchmark::DoNotOptimize(table.ReadInt(sKey, nValue));
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_DataTableReadInt);

void BM_StdMapFind(benchmark::State& state)
{
    std::map<std::string, int, std::less<>> mPlain;
    for (int i = 0; i < kKeys; ++i)
        mPlain[KeyName(i)] = i;
    // The same scattered order as in the table benchmarks, which keeps the look-up figures
    // comparable.
    const std::vector<std::string> vKeys = MakeKeys();
    for (auto _ : state) {
        for (const std::string& sKey : vKeys)
            benchmark::DoNotOptimize(mPlain.find(sKey));
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StdMapFind);

void BM_FindDataByPath(benchmark::State& state)
{
    const zR_DataTable table = MakeTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(FindDataByPath(&table, "key_994.list.0"));
}
BENCHMARK(BM_FindDataByPath);

} // namespace

BENCHMARK_MAIN();
