#include "support/PacketPeer.h"
#include "support/Ratio.h"

#include "simulator/Machine.h"

#include <redozuzo/commands/Blob.hpp>

namespace {

constexpr std::size_t MiB = 1024 * 1024;

/// PellPacketExchange against a bare write, poll and read, on one socket with an echoing thread.
void ClearExchange(benchmark::State& state)
{
    const bench::PacketPeer peer([](std::span<std::uint8_t>, std::size_t size) { return size; });
    const PELL::Initializer initializer;
    const PELL::Channel channel(PELL_Purpose_StatusProbe);
    const sim::Bytes request = sim::Packet::Request(0x011C, static_cast<std::size_t>(state.range())).bytes;
    sim::Bytes response(4096);

    bench::Compare(
        state, 1.10, 200,
        [&] { return PellPacketExchange(channel.Handle(), request.data(), response.data(), 4096) == PELLERR_Success; },
        [&] { return peer.BareExchange(request, response) == request.size(); });
}

/// One blob of 32 MiB against eight reads of 4 MiB: linear time gives a ratio near 1, quadratic time near 8.
void WholeBlobRead(benchmark::State& state)
{
    sim::Machine& machine = sim::TheMachine();
    machine.processor.keepRequests = false;
    machine.processor.blobStore.blobs["bench"]["large"].data.resize(32 * MiB);
    machine.processor.blobStore.blobs["bench"]["small"].data.resize(4 * MiB);
    const PELL::Initializer initializer;
    PELL::Channel channel(PELL_Purpose_StatusProbe);

    const auto read = [&](const char* name, std::size_t times) {
        std::vector<vqstl::vector<unsigned char>> copies(times);
        return std::all_of(copies.begin(), copies.end(), [&](auto& data) {
            return Zarn::BLOB::Read(&channel, "bench", name, data, nullptr, nullptr) == Zarn::BLOB::Success;
        });
    };

    const int writes = machine.driver.writes;
    state.counters["peak_MiB"] = bench::PeakMemoryGrowth([&] { read("large", 1); }) / MiB;
    state.counters["exchanges"] = machine.driver.writes - writes;
    state.counters["least_exchanges"] = 1 + (32 * MiB + 3819) / 3820;
    bench::Compare(
        state, 1.25, 1, [&] { return read("large", 1); }, [&] { return read("small", 8); });
}

} // namespace

BENCHMARK(ClearExchange)->Arg(16)->Arg(4016)->Iterations(500);
BENCHMARK(WholeBlobRead)->Iterations(15);
