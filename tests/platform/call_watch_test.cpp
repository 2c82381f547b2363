// The call watch: a call still running after the delay gets its late
// function run on its own thread; with no delay, or on a thread other than
// the watched one, at once; nested calls are watched in turn.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/call_watch.h"
#include "support/call_watch_support.h"

namespace {

using namespace std::chrono_literals;

thread_local int t_nMarker = 0;

// What a late function saw: how often it ran, and on which thread (the
// address of that thread's marker; taking it is async-signal-safe).
struct Late {
    std::atomic<int> nRuns{0};
    std::atomic<const int*> pThread{nullptr};

    static void Run(void* pUser)
    {
        auto* pLate = static_cast<Late*>(pUser);
        pLate->pThread.store(&t_nMarker);
        pLate->nRuns.fetch_add(1);
    }
};

// The watched thread keeps running until the late function has run; a
// watch that never calls it fails here after a minute instead of hanging.
bool RunUntilLate(const Late& late)
{
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (late.nRuns.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(100us);
    return late.nRuns.load() > 0;
}

TEST(CallWatch, ALateCallGetsItsLateFunctionOnItsOwnThread)
{
    ScopedWatchDelay delay(1ms);
    Late late;
    const zR_CallWatch::SToken token = zR_CallWatch::Begin(&Late::Run, &late);
    EXPECT_TRUE(RunUntilLate(late));
    zR_CallWatch::End(token);
    EXPECT_EQ(late.nRuns.load(), 1) << "once per call";
    EXPECT_EQ(late.pThread.load(), &t_nMarker);
}

TEST(CallWatch, WithNoDelayEveryCallIsLateAtOnce)
{
    ScopedWatchDelay delay(0us);
    Late late;
    const zR_CallWatch::SToken token = zR_CallWatch::Begin(&Late::Run, &late);
    EXPECT_EQ(late.nRuns.load(), 1);
    EXPECT_EQ(late.pThread.load(), &t_nMarker);
    zR_CallWatch::End(token);
    EXPECT_EQ(zR_CallWatch::GetDelay(), 0us);
}

// After an inner call ends, the outer one is watched again: it is the one
// found late.
TEST(CallWatch, AnOuterCallIsWatchedAgainOnceTheInnerEnds)
{
    ScopedWatchDelay delay(1h);
    Late outer;
    Late inner;
    const zR_CallWatch::SToken outerToken = zR_CallWatch::Begin(&Late::Run, &outer);
    const zR_CallWatch::SToken innerToken = zR_CallWatch::Begin(&Late::Run, &inner);
    zR_CallWatch::End(innerToken);
    zR_CallWatch::SetDelay(1ms);
    EXPECT_TRUE(RunUntilLate(outer));
    zR_CallWatch::End(outerToken);
    EXPECT_EQ(inner.nRuns.load(), 0);
}

// Calls are watched on the first thread that begins one; another thread's
// call is late at once (its count runs from its start).
TEST(CallWatch, AnotherThreadsCallIsLateAtOnceWhileOneIsWatched)
{
    ScopedWatchDelay delay(1h);
    Late mine;
    const zR_CallWatch::SToken token = zR_CallWatch::Begin(&Late::Run, &mine);
    Late theirs;
    const int* pTheirThread = nullptr;
    std::thread other([&] {
        pTheirThread = &t_nMarker;
        zR_CallWatch::End(zR_CallWatch::Begin(&Late::Run, &theirs));
    });
    other.join();
    zR_CallWatch::End(token);
    EXPECT_EQ(theirs.nRuns.load(), 1);
    EXPECT_EQ(theirs.pThread.load(), pTheirThread);
    EXPECT_EQ(mine.nRuns.load(), 0);
}

} // namespace
