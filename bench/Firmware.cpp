// Large firmware packages: flashing one, and searching one for its header.

#include "simulator/Machine.h"
#include "support/Ratio.h"

#include <redozuzo/hostapp/Components.h>

#include <cstring>
#include <random>

#include <malloc.h>

namespace {

constexpr std::size_t MiB = 1024 * 1024;
constexpr std::size_t LargeSize = 64 * MiB;
constexpr std::size_t SmallSize = 8 * MiB;

/// Firmware is compressed, and so looks random.
sim::Bytes Noise(std::size_t size)
{
    sim::Bytes bytes(size);
    std::generate(bytes.begin(), bytes.end(), [random = std::mt19937()]() mutable { return random() & 0xFF; });
    return bytes;
}

std::string WritePackage(const char* path, std::size_t size)
{
    return sim::TheMachine().disk.Write(path, sim::ToText(sim::Package{.payload = Noise(size)}.Signed()));
}

/// The engine accepts only an image that matches its fingerprint, so success means that every byte arrived.
bool Flash(const std::string& path, std::size_t times = 1)
{
    for (std::size_t i = 0; i < times; ++i) {
        if (uploadComponent(nullptr, path.c_str(), "firmware.bin", 0) != COMPONENT_Done)
            return false;
    }
    return true;
}

/// One large package against as many bytes in small ones: linear time gives 1, quadratic time 8.
void FlashIsLinear(benchmark::State& state)
{
    // Left alone, the heap would reuse its pages for the small packages, and fetch new ones only for the large.
    ::mallopt(M_MMAP_THRESHOLD, MiB);

    sim::Processor& processor = sim::TheMachine().processor;
    processor.keepRequests = processor.flash.keepImages = false;
    const std::string large = WritePackage("/large.bin", LargeSize);
    const std::string small = WritePackage("/small.bin", SmallSize);

    bench::Compare(
        state, 1.25, 1, [&] { return Flash(large); }, [&] { return Flash(small, LargeSize / SmallSize); });

    const double peak = bench::PeakMemoryGrowth([&] {
        if (!Flash(large))
            state.SkipWithError("the flash failed");
    });
    state.counters["peak_MiB"] = peak / MiB;
    state.counters["peak_target_MiB"] = static_cast<double>(LargeSize) / MiB + 16;
}
BENCHMARK(FlashIsLinear)->Iterations(5)->Unit(benchmark::kMillisecond);

void IsFwpkg20AgainstMemmem(benchmark::State& state)
{
    const sim::Bytes bytes = Noise(LargeSize);
    const auto search = [&] {
        const void* found =
            ::memmem(bytes.data(), bytes.size(), sim::Package::Magic.data(), sim::Package::Magic.size());
        benchmark::DoNotOptimize(found);
        return found == nullptr;
    };
    bench::Compare(
        state, 1.5, 1, [&] { return isFwpkg20(bytes.data(), static_cast<int>(bytes.size())) == 0; }, search);
}
BENCHMARK(IsFwpkg20AgainstMemmem)->Iterations(41)->Unit(benchmark::kMillisecond);

} // namespace
