// What the script-driven particle players' instruction budget costs: one
// frame's update of twelve generated scripted systems (bursts, fountains and
// drifting smoke, in a steady state of births and deaths), and of one system
// whose script runs a plain Lua loop each frame, each run three ways in the
// same build: with no instruction count at all (no hook), with the budget as
// shipped (the hook armed only for a call still running after the call
// watch's delay) and with the hook armed from the start of every call, which
// is what the budget cost before it was watched. The ratio lines follow the
// table: budget against no hook, and counted against no hook.
#include <tinyxml2.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/particle_random.h"
#include "bench/ratio_reporter.h"
#include "platform/call_watch.h"

namespace {

enum class EBudget { NoHook, Watched, Counted };

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 180;

std::string Emitter(const std::string& sName, const std::string& sBorn, const std::string& sProcess,
                    const std::string& sProcessPart)
{
    return "<" + sName + " res=\"dot\"><bornpart>" + sBorn + "</bornpart><diepart></diepart><process>" + sProcess +
           "</process><processpart>" + sProcessPart + "</processpart></" + sName + ">";
}

std::string System(const std::string& sEmitter, const std::string& sSystem)
{
    return "<ps><emit>" + sEmitter + "</emit><process>" + sSystem + "</process></ps>";
}

// Effects as the demo's are written, with their numbers varied by n.
std::vector<std::string> GeneratedSystems()
{
    std::vector<std::string> vSystems;
    for (int n = 1; n <= 4; ++n) {
        const std::string sN = std::to_string(n);
        vSystems.push_back(System(
            Emitter("spark",
                    "DieAfter(Random(0.6, 1.0)) local a = Random(0, 6.2832) local s = Random(30, 80) "
                    "Animate(zr_pos_x, {0, 0, 100, math.cos(a) * s}) Animate(zr_pos_y, {0, 0, 100, math.sin(a) * s}) "
                    "Animate(zr_alpha, {0, 1, 100, 0})",
                    "ps_frames = (ps_frames or 0) + 1 if ps_frames % 12 == 1 then CreateParticles(" +
                        std::to_string(8 * n) + ") end",
                    ""),
            "if ps_state == 0 then CreateEmitter('spark', 0, 0) ps_state = 1 end"));
        vSystems.push_back(System(
            Emitter("drop",
                    "DieAfter(Random(1, 1.5)) SetProperty(zr_pos_x, Random(-5, 5)) "
                    "Animate(zr_pos_y, {0, 0, 100, -200}) Animate(zr_alpha, {0, 1, 100, 0})",
                    "CreateParticles(ps_dt * " + std::to_string(40 * n) + ")",
                    "SetProperty(zr_angle, GetProperty(zr_angle) + ps_dt * 3) "
                    "SetProperty('t', GetProperty('t') + ps_dt)"),
            "if ps_state == 0 then CreateEmitter('drop', 0, 0) ps_state = 1 end"));
        vSystems.push_back(System(
            Emitter("puff",
                    "DieAfter(2) Animate(zr_scale_x, {0, 0.5, 100, 2}) Animate(zr_scale_y, {0, 0.5, 100, 2}) "
                    "Animate(zr_alpha, {0, 0.8, 50, 0.4, 100, 0})",
                    "CreateParticles(ps_dt * " + std::to_string(10 * n) + ")",
                    "local x = GetProperty(zr_pos_x) SetProperty(zr_pos_x, x + math.sin(GetProperty(zr_alpha) * 6) "
                    "* 0.3)"),
            "if ps_state == 0 then for i = 1, " + sN + " do CreateEmitter('puff', i * 20, 0) end ps_state = 1 end"));
    }
    return vSystems;
}

// A system script that is mostly plain Lua: arithmetic, calls and a table.
std::vector<std::string> LuaHeavySystem()
{
    return {System(Emitter("idle", "", "", ""),
                   "local function step(x, i) return x + (i % 7) * 0.5 end local s, t = 0, {} "
                   "for i = 1, 40000 do s = step(s, i) if i % 100 == 0 then t[#t + 1] = s end end ps_sum = s + #t")};
}

std::unique_ptr<zR_PartSysImpl_Complex> Load(const std::string& sXml)
{
    tinyxml2::XMLDocument document;
    document.Parse(sXml.c_str());
    auto pPlayer = std::make_unique<zR_PartSysImpl_Complex>();
    pPlayer->LoadXml(document.FirstChildElement("ps"));
    return pPlayer;
}

// The budget as asked for, for the players made from now on.
void SetBudget(EBudget budget)
{
    zR_PartSysImpl_Complex::SScriptLimits limits;
    if (budget == EBudget::NoHook)
        limits.nInstructions = 0;
    zR_PartSysImpl_Complex::SetScriptLimits(limits);
    zR_CallWatch::SetDelay(budget == EBudget::Counted ? std::chrono::microseconds(0) : zR_CallWatch::kDefaultDelay);
}

void Frames(benchmark::State& state, EBudget budget, const std::vector<std::string>& vXml)
{
    SetBudget(budget);
    zR_ParticleRandom::Seed(1);
    std::vector<std::unique_ptr<zR_PartSysImpl_Complex>> vPlayers;
    for (const std::string& sXml : vXml)
        vPlayers.push_back(Load(sXml));
    const zR_FrameTime frame(kStep, kStep, 0.0f);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        for (auto& pPlayer : vPlayers)
            pPlayer->Update(frame);
    }
    int nParticles = 0;
    for (auto _ : state) {
        for (auto& pPlayer : vPlayers)
            pPlayer->Update(frame);
    }
    for (auto& pPlayer : vPlayers)
        nParticles += pPlayer->GetParticleCount();
    state.counters["particles"] = nParticles;
    SetBudget(EBudget::Watched);
}

BENCHMARK_CAPTURE(Frames, Systems_NoHook, EBudget::NoHook, GeneratedSystems());
BENCHMARK_CAPTURE(Frames, Systems_Watched, EBudget::Watched, GeneratedSystems());
BENCHMARK_CAPTURE(Frames, Systems_Counted, EBudget::Counted, GeneratedSystems());
BENCHMARK_CAPTURE(Frames, LuaLoop_NoHook, EBudget::NoHook, LuaHeavySystem());
BENCHMARK_CAPTURE(Frames, LuaLoop_Watched, EBudget::Watched, LuaHeavySystem());
BENCHMARK_CAPTURE(Frames, LuaLoop_Counted, EBudget::Counted, LuaHeavySystem());

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("budget", 1);
    RunInterleaved(argc, argv, 10, reporter);
    std::printf("per frame; \"bare\" is the same build with no hook\n");
    reporter.PrintRatio("scripted systems", 18, "Frames/Systems_Watched", "Frames/Systems_NoHook");
    reporter.PrintRatio("scripted systems", 18, "Frames/Systems_Counted", "Frames/Systems_NoHook", "counted");
    reporter.PrintRatio("Lua loop", 18, "Frames/LuaLoop_Watched", "Frames/LuaLoop_NoHook");
    reporter.PrintRatio("Lua loop", 18, "Frames/LuaLoop_Counted", "Frames/LuaLoop_NoHook", "counted");
    benchmark::Shutdown();
    return 0;
}
