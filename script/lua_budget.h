// What the scripts of one Lua state may spend: instructions per call from the
// host, counted by a count hook, and bytes the state holds, kept by its
// allocator. Past either, the running script is unwound, and unwound again at
// its next instruction when it catches the error; the host then closes the
// state, whose scripts were cut off somewhere in the middle.
#pragma once

#include <cstddef>

struct lua_Debug;
struct lua_State;

class zR_LuaBudget {
public:
    enum class EOverrun { None, Instructions, Memory };

    // Instructions between two calls of the count hook.
    static constexpr int kHookStep = 1000;

    zR_LuaBudget() = default;
    zR_LuaBudget(const zR_LuaBudget&) = delete;
    zR_LuaBudget& operator=(const zR_LuaBudget&) = delete;

    // Takes over the allocator of a state (what the state holds already is
    // counted; the old allocator still does the work) and sets the count
    // hook. The budget must outlive the state; a second Attach starts over.
    void Attach(lua_State* L, long long nInstructions, std::size_t nBytes);

    // Around every call from the host. Calls nest (a native that runs
    // another script) and share the allowance of the outermost; Leave
    // answers whether the outermost one ended.
    void Enter();
    bool Leave();

    EOverrun GetOverrun() const { return m_overrun; }
    long long GetInstructionLimit() const { return m_nInstructionLimit; }
    std::size_t GetByteLimit() const { return m_nByteLimit; }
    std::size_t GetBytesHeld() const { return m_nHeld; }

    // The hook Attach sets. A host that sets a count hook of its own (every
    // kHookStep instructions) calls this one from it.
    static void CountHook(lua_State* L, lua_Debug* pInfo);

private:
    static void* Allocate(void* pUser, void* pBlock, std::size_t nOld, std::size_t nNew);
    void Refuse(const void* pBlock, std::size_t nOld, std::size_t nNew);

    // The state's own allocator (lua_Alloc).
    void* (*m_pBase)(void*, void*, std::size_t, std::size_t) = nullptr;
    void* m_pBaseUser = nullptr;
    long long m_nInstructionLimit = 0;
    long long m_nLeft = 0;
    std::size_t m_nByteLimit = 0;
    std::size_t m_nHeld = 0;
    int m_nDepth = 0;
    EOverrun m_overrun = EOverrun::None;
    // Lua answers a refusal with a full collection and asks again for the
    // same block: only a second refusal of it is final.
    bool m_bRefused = false;
    const void* m_pRefusedBlock = nullptr;
    std::size_t m_nRefusedOld = 0;
    std::size_t m_nRefusedNew = 0;
};
