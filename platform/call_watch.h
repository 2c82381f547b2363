// A watch over calls into code that cannot stop itself in time (a Lua script
// with no hook): a call still running after the watch's delay gets its late
// function run on its own thread, interrupting it as a signal handler would.
// Beginning and ending a call takes no lock and no system call, so the many
// calls that end in time cost next to nothing.
#pragma once

#include <chrono>
#include <cstdint>

class zR_CallWatch {
public:
    // Runs on the watched thread in a signal handler's context: it may use
    // only lock-free atomics and async-signal-safe functions.
    using LateFunction = void (*)(void* pUser);

    // What End needs; Begin answers it. Calls nest: an inner call is
    // watched until it ends, then the outer one again.
    struct SToken {
        std::uint64_t nCall = 0;
        std::uint64_t nOuterCall = 0;
        LateFunction pfnOuterLate = nullptr;
        void* pOuterUser = nullptr;
        // The call was not watched: its late function ran at once.
        bool bLateAtOnce = false;
    };

    static constexpr std::chrono::milliseconds kDefaultDelay{10};

    // Watches the calling thread's call until End. Calls are watched on the
    // first thread that begins one (the main loop's); a call that cannot be
    // watched (on another thread, or with a delay of zero) has its late
    // function run at once, before Begin returns.
    static SToken Begin(LateFunction pfnLate, void* pUser);
    static void End(const SToken& token);

    // How long a call may run before it is late. A test sets zero to make
    // every call late at once, or a long delay to keep every call in time.
    static void SetDelay(std::chrono::microseconds delay);
    static std::chrono::microseconds GetDelay();
};
