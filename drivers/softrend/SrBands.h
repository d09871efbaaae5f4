// The software renderer's worker threads: bands of rows drawn at once.
//
// The count is a setting: "SOFTREND_THREADS_I32" in the engine's
// configuration ("VxEngine.ini"), overridden by the environment variable
// QEL_SOFTREND_THREADS; without either it is the machine's cores, at most
// kMaxThreads. One thread turns the workers off and draws every triangle
// as it comes.
#pragma once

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

// Runs band(0) .. band(n - 1) at once, band 0 on the calling thread, and
// returns when all are done. n is at most SrThreads().
void SrRunBands(int n, const std::function<void(int)>& band);

}  // namespace softrend
