// Cost of one send to N native listeners, beside the bare loop of virtual
// calls that the bus wraps, so the bus's own share reads off the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/data/data_table.h"
#include "core/messages/listener_base.h"
#include "core/messages/mediator.h"
#include "core/messages/message_id.h"
#include "core/data/script_interface.h"

namespace {

class CountingListener : public zR_ListenerBase {
public:
    explicit CountingListener(long* pCount) : m_pCount(pCount) {}
    void OnMessage(const zR_MessageId&, zR_DataTable*) override { ++*m_pCount; }

private:
    long* m_pCount;
};

void BM_BusSend(benchmark::State& state)
{
    zR_Mediator bus;
    zR_MessageId id("Bench_Bus_Send");
    long nCount = 0;
    std::vector<std::unique_ptr<CountingListener>> vListeners;
    for (int i = 0; i < state.range(0); ++i) {
        vListeners.push_back(std::make_unique<CountingListener>(&nCount));
        bus.Subscribe(id, vListeners.back().get());
    }
    zR_DataTable table;
    for (auto _ : state)
        bus.Send(id, &table);
    benchmark::DoNotOptimize(nCount);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    vListeners.clear();
}

void BM_BareVirtualCalls(benchmark::State& state)
{
    zR_MessageId id("Bench_Bus_Bare");
    long nCount = 0;
    std::vector<std::unique_ptr<CountingListener>> vListeners;
    for (int i = 0; i < state.range(0); ++i)
        vListeners.push_back(std::make_unique<CountingListener>(&nCount));
    std::vector<zR_Listener*> vPointers;
    for (const auto& pListener : vListeners)
        vPointers.push_back(pListener.get());
    zR_DataTable table;
    for (auto _ : state) {
        for (zR_Listener* pListener : vPointers)
            pListener->OnMessage(id, &table);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(nCount);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

class BenchScript : public zR_ScriptInterface {
public:
    std::string GetSource() const override { return std::string(); }
    bool IsEmpty() const override { return false; }
};

void BM_BusSendScriptCopy(benchmark::State& state)
{
    // A script subscriber without a host: the cost of building its arguments
    // (name and a deep copy of a small payload) with no script run.
    zR_Mediator bus;
    zR_MessageId id("Bench_Bus_Script");
    for (int i = 0; i < state.range(0); ++i)
        bus.AddListener(id, std::make_shared<zR_Mediator::ScriptListener>(
                                 zR_DataScriptFunction(std::make_shared<BenchScript>())));
    zR_DataTable table;
    table.SetInt("x", 1);
    table.SetString("name", "object");
    for (auto _ : state)
        bus.Send(id, &table);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_BusSend)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BareVirtualCalls)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BusSendScriptCopy)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
