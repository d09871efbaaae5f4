#include "drivers/softrend/SrBands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace softrend {

namespace {

// Parked workers woken by a new generation of work; each takes band
// (its number + 1) when the run has that many bands.
class Pool {
public:
    ~Pool() { Resize(0); }

    void Run(int n, const std::function<void(int)>& band)
    {
        // One run at a time, should two threads draw.
        std::lock_guard<std::mutex> running(run_mutex_);
        if (Size() < n - 1) Resize(n - 1);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &band;
            bands_ = n;
            left_ = n - 1;
            ++generation_;
        }
        wake_.notify_all();
        band(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return left_ == 0; });
        job_ = nullptr;
    }

    void Resize(int n)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            ++generation_;
        }
        wake_.notify_all();
        for (std::thread& t : workers_)
            t.join();
        workers_.clear();
        stop_ = false;
        // A worker starts from the generation it was made in: one that
        // starts late must not take the run begun meanwhile as already seen.
        const unsigned long start = generation_;
        for (int i = 0; i < n; ++i)
            workers_.emplace_back([this, i, start] { Work(i + 1, start); });
    }

    int Size() const { return static_cast<int>(workers_.size()); }

private:
    void Work(int index, unsigned long seen)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (stop_) return;
            if (index >= bands_) continue;
            const std::function<void(int)>* job = job_;
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (--left_ == 0) done_.notify_one();
        }
    }

    std::mutex run_mutex_, mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* job_ = nullptr;
    int bands_ = 0, left_ = 0;
    unsigned long generation_ = 0;
    bool stop_ = false;
};

std::atomic<int> g_threads{0};  // 0: not yet read from the settings

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

}  // namespace

int SrThreadsSetting(int configured)
{
    if (const char* env = std::getenv("QEL_SOFTREND_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == 0 && n > 0) return static_cast<int>(std::min<long>(n, kMaxThreads));
    }
    if (configured > 0) return std::min(configured, kMaxThreads);
    return SrDefaultThreads();
}

int SrDefaultThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxThreads));
}

int SrThreads()
{
    int n = g_threads.load(std::memory_order_relaxed);
    if (n == 0) {
        n = SrThreadsSetting(0);
        g_threads.store(n, std::memory_order_relaxed);
    }
    return n;
}

void SrSetThreads(int n) { g_threads.store(std::clamp(n, 1, kMaxThreads), std::memory_order_relaxed); }

void SrRunBands(int n, const std::function<void(int)>& band)
{
    if (n <= 1) {
        band(0);
        return;
    }
    ThePool().Run(n, band);
}

}  // namespace softrend
