// Speed is stated as a ratio to a yardstick measured in the same run, so a figure says little about the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

/// Does one piece of work; false when it failed.
using Work = std::function<bool()>;

/// Times `subject` and `yardstick` in alternating batches of `batch` calls, one pair of batches per iteration. It
/// reports the median of the pairs' ratios as "ratio", beside "target", and each side's median time per call.
void Compare(benchmark::State& state, double target, int batch, const Work& subject, const Work& yardstick);

/// By how many bytes the process's resident memory peaks above its present size while `work` runs.
double PeakMemoryGrowth(const std::function<void()>& work);

} // namespace bench
