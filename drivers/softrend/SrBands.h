// The software renderer's worker threads: bands of rows drawn at once.
//
// The count is a setting: "SOFTREND_THREADS_I32" in the engine's
// configuration ("VxEngine.ini"), overridden by the environment variable
// QEL_SOFTREND_THREADS; without either it is the machine's cores, at most
// kMaxThreads. One thread turns the workers off and draws every triangle
// as it comes.
//
// A count the settings give is used as it stands. Without one the workers
// must earn their place, flush by flush (SrWorkerChoice): a batch too
// small to repay waking them is drawn on the calling thread, and when the
// workers are measured not to beat the calling thread alone (batches that
// split badly) they rest and the calling thread draws, trying them again
// now and then. Nor are they woken for cores that other work keeps busy:
// a worker that waits for a core holds up the band it took, and with it
// the calling thread.
#pragma once

#include <cstdint>
#include <functional>

namespace softrend {

constexpr int kMaxThreads = 8;

// The number of threads that draw, 1..kMaxThreads.
int SrThreads();
// Sets it (bounded to 1..kMaxThreads); the workers are made or ended at
// the next run.
void SrSetThreads(int n);
// The count the settings give: the environment variable, else the
// configuration's value when positive, else the machine's cores.
int SrThreadsSetting(int configured);
// The machine's cores, 1..kMaxThreads (1 where they cannot be told).
int SrDefaultThreads();
// Whether the settings give the count (the environment variable or a
// positive configured value) rather than leaving it to the machine.
bool SrThreadsGiven(int configured);
// Whether the workers are used only where measured to pay (the count is
// the machine's), or on every batch large enough (the count was given).
// Off until set.
bool SrWorkersMeasured();
void SrSetWorkersMeasured(bool measured);

// The choice, batch by batch, between the workers and the calling thread
// alone, from what the batches cost. A batch's work is its pixels, as its
// triangles' areas estimate them. Every batch under kMinPixels is drawn
// alone. Of the larger ones, the first kCalibrate are drawn alone to learn
// the calling thread's time per pixel; then the workers draw, and after
// each kProbe batches on them their time per pixel is compared with it:
// unless they take at most kWinRatio of it they rest for a span of batches
// (kRest, doubled after each loss up to kMaxRest) while the calling
// thread's time goes on being learned. The times are running means that
// follow the machine's load.
class SrWorkerChoice {
public:
    static constexpr std::int64_t kMinPixels = 65536;
    static constexpr int kCalibrate = 4, kProbe = 2, kRest = 256, kMaxRest = 65536;
    static constexpr double kWinRatio = 0.6;

    // Whether a batch of `pixels` is drawn on the workers.
    bool UseWorkers(std::int64_t pixels) const;
    // What a batch of `pixels` cost, in nanoseconds, and where it ran.
    void Measured(std::int64_t pixels, std::int64_t nanoseconds, bool workers);

    // The learned times per pixel (0 while unknown); for tests.
    double AloneNsPerPixel() const { return alone_; }
    double WorkersNsPerPixel() const { return workers_; }

private:
    double alone_ = 0, workers_ = 0;
    int aloneSamples_ = 0, workerSamples_ = 0;
    int resting_ = 0;  // large batches still to draw alone
    int rest_ = kRest;
};

// Runs band(0) .. band(n - 1), band 0 on the calling thread, and returns
// when all are done; at most `threads` (0: SrThreads()) threads draw at
// once, each band going to the first free one (n may exceed the threads).
void SrRunBands(int n, const std::function<void(int)>& band, int threads = 0);

// The cores that other work leaves idle, by the system's load average over
// the last minute (the calling thread's own work counted in it), 0 to the
// machine's cores; read again at most twice a second. Where the load
// cannot be read, every core.
int SrIdleCores();

}  // namespace softrend
