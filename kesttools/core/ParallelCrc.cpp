/*
 * Runs one CRC-32 at a time on a single helper thread, started on first use, so the caller can
 * hash the same bytes with SHA-1 meanwhile. StartCrc hands the helper a byte range and WaitCrc
 * collects the result. All shared fields sit under one mutex: wake_ signals new work or quit, and
 * finished_ signals a result. Only one job and one result are held. Each StartCrc that returned
 * true needs its WaitCrc before the next start.
 */
#include "core/ParallelCrc.h"

#include "core/Crc32.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kest {

namespace {

// One long-lived helper: a thread per image would cost more than small images take.
class CrcHelper {
public:
    ~CrcHelper()
    {
        if (!thread_.joinable())
            return;
        // After fork, the child inherits this object but not the thread, so there is nothing here
        // to signal or join.
        if (owner_ != ::getpid()) {
            thread_.detach(); // nothing runs it in this process
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool Start(const unsigned char *bytes, std::size_t length)
    {
        if (!EnsureThread())
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bytes_ = bytes;
            length_ = length;
            pending_ = true;
            done_ = false;
        }
        wake_.notify_all();
        return true;
    }
    uint32_t Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
        return result_;
    }

private:
    bool EnsureThread()
    {
        // a forked child has the helper's record but not its thread
        if (thread_.joinable())
            return owner_ == ::getpid();
        // A failed creation is remembered, so later calls fall back at once instead of retrying.
        if (failed_)
            return false;
        try {
            thread_ = std::thread([this] { Loop(); });
            owner_ = ::getpid();
        } catch (const std::system_error &) {
            failed_ = true; // no thread to be had: the caller does it all
        }
        return !failed_;
    }
    void Loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || quit_; });
            if (quit_)
                return;
            pending_ = false;
            const unsigned char *bytes = bytes_;
            const std::size_t length = length_;
            // The lock is dropped during the CRC so that Start and Wait are not held up for its
            // whole length.
            lock.unlock();
            const uint32_t crc = Crc32(0, bytes, length);
            lock.lock();
            result_ = crc;
            done_ = true;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::thread thread_;
    pid_t owner_ = 0;
    const unsigned char *bytes_ = nullptr;
    std::size_t length_ = 0;
    uint32_t result_ = 0;
    bool pending_ = false, done_ = false, quit_ = false, failed_ = false;
};

CrcHelper &Helper()
{
    static CrcHelper helper;
    return helper;
}

} // namespace

int WorkThreads()
{
    static const int threads = [] {
        const char *env = std::getenv("KEST_THREADS");
        if (env && std::strcmp(env, "1") == 0)
            return 1;
        // Computed once; only the exact value "1" is honoured, and any other value falls through
        // to the core count.
        return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    }();
    return threads;
}

bool StartCrc(const unsigned char *bytes, std::size_t length)
{
    // With one thread the helper object is never constructed, and false tells the caller to
    // compute the CRC itself.
    return WorkThreads() > 1 && Helper().Start(bytes, length);
}

uint32_t WaitCrc() { return Helper().Wait(); }

} // namespace kest
