#include "drivers/softrend/SrBands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace softrend {

namespace {

// Parked workers woken by a new generation of work. The bands of a run go
// to whoever asks first: the calling thread takes band 0, then it and the
// workers take the next band not yet taken until none is left. The caller
// thus never waits for a worker that has not started (on a machine busy
// with other work one may start late, or after the run, and then finds
// nothing left); it waits only for bands a worker is drawing.
class Pool {
public:
    ~Pool() { Resize(0); }

    void Run(int n, int helpers, const std::function<void(int)>& band)
    {
        // One run at a time, should two threads draw.
        std::lock_guard<std::mutex> running(run_mutex_);
        if (Size() < helpers) Resize(helpers);
        std::uint32_t run;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &band;
            bands_ = n;
            helpers_ = helpers;
            finished_.store(0, std::memory_order_relaxed);
            run = static_cast<std::uint32_t>(++generation_);
            next_.store(Pack(run, 1), std::memory_order_release);
        }
        wake_.notify_all();
        band(0);
        Finish(n);
        for (int b; (b = Claim(run, n)) >= 0;) {
            band(b);
            Finish(n);
        }
        // Most often every band is done by now: no lock to take, which a
        // worker just woken may be holding.
        if (finished_.load(std::memory_order_acquire) == n) return;
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this, n] { return finished_.load(std::memory_order_acquire) == n; });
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
    static std::uint64_t Pack(std::uint32_t run, std::uint32_t band) { return std::uint64_t(run) << 32 | band; }

    // The next band of the given run, or -1 when that run has none left
    // (or is over).
    int Claim(std::uint32_t run, int n)
    {
        std::uint64_t v = next_.load(std::memory_order_acquire);
        for (;;) {
            if (static_cast<std::uint32_t>(v >> 32) != run || static_cast<int>(v & 0xFFFFFFFFu) >= n) return -1;
            if (next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel))
                return static_cast<int>(v & 0xFFFFFFFFu);
        }
    }

    void Finish(int n)
    {
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == n) {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }

    // Worker `index` (from 1) helps runs that ask for that many helpers.
    void Work(int index, unsigned long seen)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return generation_ != seen; });
            seen = generation_;
            if (stop_) return;
            if (index > helpers_) continue;
            const std::function<void(int)>* job = job_;
            const int n = bands_;
            const auto run = static_cast<std::uint32_t>(seen);
            lock.unlock();
            for (int b; job && (b = Claim(run, n)) >= 0;) {
                (*job)(b);
                Finish(n);
            }
            lock.lock();
        }
    }

    std::mutex run_mutex_, mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    // The latest run's bands: called only with a band of that run claimed,
    // so never once the run is over.
    const std::function<void(int)>* job_ = nullptr;
    int bands_ = 0, helpers_ = 0;
    unsigned long generation_ = 0;
    bool stop_ = false;
    std::atomic<std::uint64_t> next_{0};  // the run (high half) and its next band
    std::atomic<int> finished_{0};
};

std::atomic<int> g_threads{0};  // 0: not yet read from the settings

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

// QEL_SOFTREND_THREADS as a whole positive number, or 0 when it is unset
// or anything else.
long ThreadsFromEnvironment()
{
    const char* env = std::getenv("QEL_SOFTREND_THREADS");
    if (env == nullptr) return 0;
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    return end != env && *end == 0 && n > 0 ? n : 0;
}

}  // namespace

int SrThreadsSetting(int configured)
{
    if (const long n = ThreadsFromEnvironment(); n > 0) return static_cast<int>(std::min<long>(n, kMaxThreads));
    if (configured > 0) return std::min(configured, kMaxThreads);
    return SrDefaultThreads();
}

bool SrThreadsGiven(int configured) { return ThreadsFromEnvironment() > 0 || configured > 0; }

namespace {
std::atomic<bool> g_measured{false};
}

bool SrWorkersMeasured() { return g_measured.load(std::memory_order_relaxed); }
void SrSetWorkersMeasured(bool measured) { g_measured.store(measured, std::memory_order_relaxed); }

bool SrWorkerChoice::UseWorkers(std::int64_t pixels) const
{
    return pixels >= kMinPixels && aloneSamples_ >= kCalibrate && resting_ == 0;
}

void SrWorkerChoice::Measured(std::int64_t pixels, std::int64_t nanoseconds, bool workers)
{
    if (pixels < kMinPixels) return;
    const double perPixel = static_cast<double>(std::max<std::int64_t>(nanoseconds, 0)) / static_cast<double>(pixels);
    // A running mean over about the last eight batches.
    const auto follow = [perPixel](double& mean, int& samples) {
        mean = samples == 0 ? perPixel : mean + (perPixel - mean) / 8;
        ++samples;
    };
    if (!workers) {
        follow(alone_, aloneSamples_);
        if (resting_ > 0) --resting_;
        return;
    }
    follow(workers_, workerSamples_);
    if (workerSamples_ < kProbe) return;
    if (workers_ <= alone_ * kWinRatio) {
        rest_ = kRest;  // they pay: a loss later rests them the shortest span
    } else {
        resting_ = rest_;
        rest_ = std::min(rest_ * 2, kMaxRest);
    }
    workers_ = 0;
    workerSamples_ = 0;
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

void SrRunBands(int n, const std::function<void(int)>& band, int threads)
{
    const int helpers = std::min(n, threads > 0 ? std::min(threads, SrThreads()) : SrThreads()) - 1;
    if (n <= 1 || helpers <= 0) {
        for (int b = 0; b < std::max(n, 1); ++b)
            band(b);
        return;
    }
    ThePool().Run(n, helpers, band);
}

int SrIdleCores()
{
    static std::atomic<std::int64_t> readAt{-1};  // steady-clock ms of the last reading
    static std::atomic<int> idle{0};
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::int64_t last = readAt.load(std::memory_order_relaxed);
    if (last < 0 || now - last >= 500) {
        if (readAt.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
            const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
            double load[1] = {0};
            const int n = getloadavg(load, 1) == 1 ? static_cast<int>(cores - load[0] + 1) : cores;
            idle.store(std::clamp(n, 0, cores), std::memory_order_relaxed);
        } else if (last < 0) {
            return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        }
    }
    return idle.load(std::memory_order_relaxed);
}

}  // namespace softrend
