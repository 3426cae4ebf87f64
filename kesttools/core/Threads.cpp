/*
 * Runs jobs on one lazily started helper thread. Post stores a job under the mutex and wakes Loop,
 * which runs it unlocked, then clears running_ and signals finished_; Wait blocks on that signal.
 * A second Post first waits for the previous job. The thread belongs to the process that started
 * it, so a forked child never posts to it or joins it.
 */
#include "core/Threads.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace kest {

int WorkThreads()
{
    const char *env = std::getenv("KEST_THREADS");
    if (env && std::strcmp(env, "1") == 0)
        return 1;
    if (env && std::strcmp(env, "2") == 0)
        return 2; // also on one core (tests)
    return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

HelperThread::~HelperThread()
{
    if (!thread_.joinable())
        return;
    // In a forked child getpid differs and the thread does not exist there, so it is neither
    // signalled nor joined.
    if (owner_ != ::getpid()) {
        thread_.detach(); // a forked child holds the record but not the thread
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool HelperThread::Post(std::function<void()> job)
{
    if (posted_)
        Wait();
    if (!thread_.joinable() && !failed_) {
        try {
            thread_ = std::thread([this] { Loop(); });
            owner_ = ::getpid();
        } catch (const std::system_error &) {
            failed_ = true; // no thread to be had: the caller does the work
        }
    }
    // After a fork, the child's Post reports false here, so the child does the work itself.
    if (failed_ || owner_ != ::getpid())
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
        running_ = true;
    }
    posted_ = true;
    wake_.notify_one();
    return true;
}

void HelperThread::Wait()
{
    if (!posted_)
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return !running_; });
    posted_ = false;
}

void HelperThread::Loop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return static_cast<bool>(job_) || quit_; });
        // On quit, a job already handed over still runs before the loop returns.
        if (quit_ && !job_)
            return;
        std::function<void()> job = std::move(job_);
        job_ = nullptr;
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        running_ = false;
        finished_.notify_all();
    }
}

} // namespace kest
