/*
 * Runs jobs on a few threads, each with a job slot of its own. Start fills the slot and marks the
 * worker busy; Loop empties it, runs the job unlocked and clears the mark, which the waits watch
 * under the same mutex.
 */
#include "scene/video/video_workers.h"

#include <algorithm>

zR_VideoWorkers::zR_VideoWorkers(int nThreads)
{
    const int nCores = static_cast<int>(std::thread::hardware_concurrency());
    // One core is left to the caller: 4 threads asked for on 4 cores give 3. An unknown core count
    // reads 0 and gives none.
    const int nCount = std::max(0, std::min(nThreads, nCores - 1));
    for (int i = 0; i < nCount; ++i) {
        auto* pWorker = new Worker;
        m_vWorkers.push_back(pWorker);
        pWorker->thread = std::thread([this, pWorker] { Loop(*pWorker); });
    }
}

zR_VideoWorkers::~zR_VideoWorkers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    for (Worker* pWorker : m_vWorkers) {
        pWorker->thread.join();
        delete pWorker;
    }
}

void zR_VideoWorkers::Loop(Worker& worker)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_bStop || worker.job; });
        // A job already given still runs after a stop, so the destructor's join waits for it.
        if (!worker.job)
            return;
        std::function<void()> job = std::move(worker.job);
        // A moved-from function may still test true, which would pass for a new job.
        worker.job = nullptr;
        lock.unlock();
        job();
        lock.lock();
        worker.bBusy = false;
        m_done.notify_all();
    }
}

void zR_VideoWorkers::Start(int nWorker, std::function<void()> job)
{
    Worker& worker = *m_vWorkers[static_cast<std::size_t>(nWorker)];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The worker must be idle: a job still running would, at its end, clear the mark set for
        // this one.
        worker.job = std::move(job);
        worker.bBusy = true;
    }
    // The workers share one condition, so waking a single thread could wake the wrong one.
    m_wake.notify_all();
}

void zR_VideoWorkers::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] {
        return std::none_of(m_vWorkers.begin(), m_vWorkers.end(), [](const Worker* p) { return p->bBusy; });
    });
}

void zR_VideoWorkers::WaitFor(int nWorker)
{
    const Worker* pWorker = m_vWorkers[static_cast<std::size_t>(nWorker)];
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [&] { return !pWorker->bBusy; });
}

bool zR_VideoWorkers::IsIdle(int nWorker)
{
    const Worker* pWorker = m_vWorkers[static_cast<std::size_t>(nWorker)];
    std::lock_guard<std::mutex> lock(m_mutex);
    return !pWorker->bBusy;
}

void zR_VideoWorkers::RunBeside(const std::function<void()>& side, const std::function<void()>& main)
{
    // Here side ends before main begins, so side must not wait for main.
    if (m_vWorkers.empty()) {
        side();
        main();
        return;
    }
    Start(0, side);
    main();
    Wait();
}
