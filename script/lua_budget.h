// What the scripts of one Lua state may spend: instructions per call from the
// host, and bytes the state holds, kept by its allocator. Lua calls a count
// hook's trace function before every instruction whatever its step, so the
// hook is armed only for a call still running after the call watch's delay
// (platform/call_watch.h), and the instruction limit counts from then on. Past
// either limit the running script is unwound, and unwound again at its next
// instruction when it catches the error; the host then closes the state,
// whose scripts were cut off somewhere in the middle.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/call_watch.h"

struct lua_Debug;
struct lua_State;

class zR_LuaBudget {
public:
    enum class EOverrun { None, Instructions, Memory, Patterns };

    // Instructions between two calls of the count hook.
    static constexpr int kHookStep = 1000;
    // Coroutines resuming one another, at most; Lua's own C-call limit
    // ends a deeper chain first.
    static constexpr int kMaxResumeDepth = 256;

    zR_LuaBudget() = default;
    zR_LuaBudget(const zR_LuaBudget&) = delete;
    zR_LuaBudget& operator=(const zR_LuaBudget&) = delete;

    // Takes over the allocator of a state (what the state holds already is
    // counted; the old allocator still does the work). The budget must
    // outlive the state; a second Attach starts over. An instruction limit of
    // 0 or less counts no instructions.
    void Attach(lua_State* L, long long nInstructions, std::size_t nBytes);
    // Once the state's standard libraries are open: replaces what in them
    // would escape the budget (lua_budget_guards.cpp). Coroutines are resumed
    // through the budget, so that it can arm the threads scripts make;
    // setmetatable refuses __gc, since Lua runs finalizers with hooks off;
    // debug.sethook is taken out; pattern matching is charged its worst case.
    void GuardLibraries(lua_State* L);

    // Around every call from the host. Calls nest (a native that runs
    // another script) and share the allowance of the outermost; Leave
    // answers whether the outermost one ended.
    void Enter();
    bool Leave();

    // Charges work Lua does not count as instructions (the bound of a
    // pattern match) to the running call; past its allowance the state is
    // cut off as past its instructions.
    void Spend(lua_State* L, long long nSteps, EOverrun overrun);

    // Arms the count hook on the state's main thread and on the coroutines
    // running now: what the call watch runs for a late call, so it is
    // async-signal-safe.
    void Arm();

    EOverrun GetOverrun() const { return m_overrun; }
    long long GetInstructionLimit() const { return m_nInstructionLimit; }
    std::size_t GetByteLimit() const { return m_nByteLimit; }
    std::size_t GetBytesHeld() const { return m_nHeld; }

    // The budget attached to the state of L (any of its threads), or null.
    static zR_LuaBudget* Of(lua_State* L);

    // The hook Arm sets. A host with a count of its own (every kHookStep
    // instructions) sets a hook that calls this one (null restores it).
    static void CountHook(lua_State* L, lua_Debug* pInfo);
    static void SetCountHook(void (*pfnHook)(lua_State*, lua_Debug*));

private:
    class SResumed;

    static void* Allocate(void* pUser, void* pBlock, std::size_t nOld, std::size_t nNew);
    static void OnLate(void* pUser);
    static int Resume(lua_State* L);
    static int Wrap(lua_State* L);
    static int ResumeWrapped(lua_State* L);
    void Refuse(const void* pBlock, std::size_t nOld, std::size_t nNew);
    // Sets the hook with that step on every thread Arm reaches.
    void ArmThreads(int nStep);
    void Disarm();
    // Gives the thread the hook the state's threads have now.
    void MatchHook(lua_State* pThread);
    // Past a limit: every thread raises at its next instruction, and L now.
    void CutOff(lua_State* L);

    // The state's own allocator (lua_Alloc).
    void* (*m_pBase)(void*, void*, std::size_t, std::size_t) = nullptr;
    void* m_pBaseUser = nullptr;
    lua_State* m_pMain = nullptr;
    long long m_nInstructionLimit = 0;
    long long m_nLeft = 0;
    std::size_t m_nByteLimit = 0;
    std::size_t m_nHeld = 0;
    int m_nDepth = 0;
    zR_CallWatch::SToken m_watch;
    EOverrun m_overrun = EOverrun::None;
    // Lua answers a refusal with a full collection and asks again for the
    // same block: only a second refusal of it is final.
    bool m_bRefused = false;
    const void* m_pRefusedBlock = nullptr;
    std::size_t m_nRefusedOld = 0;
    std::size_t m_nRefusedNew = 0;
    // The step of the hook the threads have, 0 while they have none. Read
    // and written by the watch's signal handler too, as are the coroutines
    // being resumed (the main thread's first, the innermost last).
    std::atomic<int> m_nArmedStep{0};
    std::atomic<int> m_nResumed{0};
    std::atomic<lua_State*> m_apResumed[kMaxResumeDepth] = {};
};
