// The call watch on POSIX: one watchdog thread looks at the watched call once
// per delay; a call it has seen for a whole delay is late, and the watchdog sends the watched
// thread a signal whose handler runs the late function there. The late
// function so never runs beside the code it interrupts, only between two of
// its instructions, the way Lua's own interpreter sets its hook from a
// SIGINT handler. Setting a Lua hook from the watchdog thread itself would
// race with the interpreter reading the hook fields, and lua_sethook also
// reads the thread's current call frame, which the interpreter may be
// replacing at that moment.
#include "platform/call_watch.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Ignored by default, so a stray one ends nothing; nothing else here uses it.
constexpr int kLateSignal = SIGURG;
// Quiet ticks (no call began, none runs) before the watchdog sleeps until
// the next call begins, or a second at most: a call that begins just as it
// goes to sleep is seen by then.
constexpr int kQuietTicks = 100;
constexpr std::chrono::seconds kLongestSleep{1};

// The watched call. Only its owner thread, the first that watches a call,
// writes it, so no call takes a lock or a read-modify-write; the owner's
// signal handler and the watchdog read it. While it changes, the call number
// is 0, so a handler that interrupts the change does nothing.
std::atomic<pid_t> g_nOwner{0};
std::atomic<std::uint64_t> g_nCall{0};
std::atomic<zR_CallWatch::LateFunction> g_pfnLate{nullptr};
std::atomic<void*> g_pUser{nullptr};
// The call the watchdog found late and signalled about.
std::atomic<std::uint64_t> g_nLateCall{0};
// Calls begun so far: the call numbers, and what tells the watchdog whether
// it is needed.
std::atomic<std::uint64_t> g_nCalls{0};
std::atomic<std::int64_t> g_nDelayUs{
    std::chrono::duration_cast<std::chrono::microseconds>(zR_CallWatch::kDefaultDelay).count()};

// Whether the watchdog sleeps until the next call begins, and whether it runs.
std::atomic<bool> g_bParked{false};
std::atomic<bool> g_bStarted{false};

// Set on the owner thread once it has claimed the watch.
thread_local bool t_bOwner = false;

void OnLateSignal(int)
{
    const int nErrno = errno;
    if (t_bOwner) {
        const std::uint64_t nCall = g_nCall.load();
        if (nCall != 0 && nCall == g_nLateCall.load()) {
            if (const zR_CallWatch::LateFunction pfnLate = g_pfnLate.load())
                pfnLate(g_pUser.load());
        }
    }
    errno = nErrno;
}

class Watchdog {
public:
    static Watchdog& Get()
    {
        static Watchdog s_watchdog;
        return s_watchdog;
    }

    // From a thread whose call began: the watchdog looks again.
    void Wake()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            g_bParked.store(false);
        }
        m_cv.notify_one();
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_cv.notify_one();
        m_thread.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    Watchdog()
    {
        struct sigaction action {};
        action.sa_handler = &OnLateSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(kLateSignal, &action, nullptr);
        m_thread = std::thread([this] { Run(); });
        g_bStarted.store(true);
    }

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::uint64_t nSeen = 0;
        auto seenAt = std::chrono::steady_clock::now();
        std::uint64_t nCallsSeen = g_nCalls.load();
        int nQuiet = 0;
        while (!m_bStop) {
            const std::chrono::microseconds delay(std::max<std::int64_t>(g_nDelayUs.load(), 1));
            m_cv.wait_for(lock, delay);
            if (m_bStop)
                break;
            const auto now = std::chrono::steady_clock::now();
            const std::uint64_t nCall = g_nCall.load();
            if (nCall != nSeen) {
                nSeen = nCall;
                seenAt = now;
            } else if (nCall != 0 && now - seenAt >= delay && g_nLateCall.load() != nCall) {
                g_nLateCall.store(nCall);
                // By thread id, not pthread_t: a thread that has ended since
                // is no undefined behaviour, and its handler checks the call.
                if (const pid_t nOwner = g_nOwner.load())
                    syscall(SYS_tgkill, getpid(), nOwner, kLateSignal);
            }
            const std::uint64_t nCalls = g_nCalls.load();
            nQuiet = nCall == 0 && nCalls == nCallsSeen ? nQuiet + 1 : 0;
            nCallsSeen = nCalls;
            if (nQuiet < kQuietTicks)
                continue;
            g_bParked.store(true);
            while (!m_bStop && g_bParked.load() && g_nCalls.load() == nCallsSeen && g_nCall.load() == 0)
                m_cv.wait_for(lock, kLongestSleep);
            g_bParked.store(false);
            nQuiet = 0;
            nSeen = 0;
            nCallsSeen = g_nCalls.load();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bStop = false;
    std::thread m_thread;
};

} // namespace

zR_CallWatch::SToken zR_CallWatch::Begin(LateFunction pfnLate, void* pUser)
{
    SToken token;
    if (!t_bOwner) {
        pid_t nFree = 0;
        if (g_nOwner.load(std::memory_order_relaxed) == 0 &&
            g_nOwner.compare_exchange_strong(nFree, static_cast<pid_t>(syscall(SYS_gettid))))
            t_bOwner = true;
    }
    if (!t_bOwner || g_nDelayUs.load(std::memory_order_relaxed) <= 0) {
        token.bLateAtOnce = true;
        pfnLate(pUser);
        return token;
    }
    token.nOuterCall = g_nCall.load(std::memory_order_relaxed);
    token.pfnOuterLate = g_pfnLate.load(std::memory_order_relaxed);
    token.pOuterUser = g_pUser.load(std::memory_order_relaxed);
    token.nCall = g_nCalls.load(std::memory_order_relaxed) + 1;
    g_nCalls.store(token.nCall, std::memory_order_relaxed);
    g_nCall.store(0, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_pfnLate.store(pfnLate, std::memory_order_relaxed);
    g_pUser.store(pUser, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_nCall.store(token.nCall, std::memory_order_release);
    if (!g_bStarted.load(std::memory_order_relaxed) || g_bParked.load(std::memory_order_relaxed))
        Watchdog::Get().Wake();
    return token;
}

void zR_CallWatch::End(const SToken& token)
{
    if (token.nCall == 0)
        return;
    g_nCall.store(0, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_pfnLate.store(token.pfnOuterLate, std::memory_order_relaxed);
    g_pUser.store(token.pOuterUser, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_nCall.store(token.nOuterCall, std::memory_order_release);
}

void zR_CallWatch::SetDelay(std::chrono::microseconds delay)
{
    g_nDelayUs.store(delay.count());
    // A watchdog waiting out a long delay looks again at the new one.
    if (delay.count() > 0)
        Watchdog::Get().Wake();
}

std::chrono::microseconds zR_CallWatch::GetDelay()
{
    return std::chrono::microseconds(g_nDelayUs.load());
}
