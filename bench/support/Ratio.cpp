#include "support/Ratio.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <malloc.h>

namespace bench {
namespace {

std::optional<double> MicrosecondsPerCall(const Work& work, int batch)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) {
        if (!work())
            return std::nullopt;
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / batch;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double StatusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field))
            return std::stod(line.substr(field.size())) * 1024;
    }
    return 0;
}

} // namespace

void Compare(benchmark::State& state, double target, int batch, const Work& subject, const Work& yardstick)
{
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    while (state.KeepRunning()) {
        // Taking turns at going first keeps warm caches from favouring one side.
        const bool subjectFirst = ratios.size() % 2 == 0;
        const auto first = MicrosecondsPerCall(subjectFirst ? subject : yardstick, batch);
        const auto second = MicrosecondsPerCall(subjectFirst ? yardstick : subject, batch);
        if (!first || !second) {
            state.SkipWithError("the work failed");
            return;
        }
        ours.push_back(subjectFirst ? *first : *second);
        theirs.push_back(subjectFirst ? *second : *first);
        ratios.push_back(ours.back() / theirs.back());
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["target"] = target;
    state.counters["ours_us"] = Median(ours);
    state.counters["yardstick_us"] = Median(theirs);
}

double PeakMemoryGrowth(const std::function<void()>& work)
{
    // Memory that the heap merely keeps would hide growth; "5" resets the peak to the present size.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusBytes("VmRSS:");
    work();
    return StatusBytes("VmHWM:") - before;
}

} // namespace bench
