#pragma once
// The second core: one long-lived helper thread per kind of work (the SHA-1 of an image, the
// read of the next file of the walk), each running one job at a time.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>

namespace kest {

// Threads a run may use: 1 when KEST_THREADS=1 is in the environment or the machine has one
// core, otherwise 2; KEST_THREADS=2 gives 2 even on one core. Read on every call, so tests
// can switch it.
int WorkThreads();

class HelperThread {
public:
    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread &) = delete;
    HelperThread &operator=(const HelperThread &) = delete;

    // Hands `job` to the thread, which is started on first use. False when no thread can be
    // had (then nothing runs and the caller does the job itself). At most one job at a time:
    // Wait for the last one first.
    bool Post(std::function<void()> job);
    // Until the posted job has ended; at once when none is pending.
    void Wait();
    // Whether a posted job has not been waited for yet.
    bool Pending() const { return posted_; }

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::thread thread_;
    pid_t owner_ = 0;
    std::function<void()> job_;
    bool posted_ = false; // the caller's side: Post without Wait yet
    bool running_ = false, quit_ = false, failed_ = false;
};

} // namespace kest
