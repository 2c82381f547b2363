// A few threads a video player keeps for the work that need not wait in
// line: a frame's alpha block inflates while its colour decodes, and the next
// frame decodes while the last one converts. Every call comes from the
// player's own thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class zR_VideoWorkers {
public:
    // Up to nThreads helper threads; fewer when the machine has fewer cores.
    explicit zR_VideoWorkers(int nThreads);
    ~zR_VideoWorkers();
    zR_VideoWorkers(const zR_VideoWorkers&) = delete;
    zR_VideoWorkers& operator=(const zR_VideoWorkers&) = delete;

    // The helpers, not counting the calling thread.
    int GetCount() const { return static_cast<int>(m_vWorkers.size()); }

    // Runs side on a helper while main runs here; returns when both are done.
    // Without helpers both run here, side first.
    void RunBeside(const std::function<void()>& side, const std::function<void()>& main);
    // Starts job on helper nWorker (0 .. GetCount () - 1), which must be idle.
    void Start(int nWorker, std::function<void()> job);
    // Returns once every helper is idle.
    void Wait();
    // Returns once helper nWorker is idle.
    void WaitFor(int nWorker);
    // Whether helper nWorker is idle, without waiting; once it is, what its
    // job did is seen by the caller.
    bool IsIdle(int nWorker);

private:
    struct Worker {
        std::thread thread;
        std::function<void()> job;
        bool bBusy = false;
    };

    void Loop(Worker& worker);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Worker*> m_vWorkers;
    bool m_bStop = false;
};
