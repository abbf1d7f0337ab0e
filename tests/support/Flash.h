// Scripting and watching the simulated flash engine.
#pragma once

#include "support/Test.h"

namespace test {

using Engine = sim::FlashEngine;

/// A fault on one operation of the engine; for a handler query, on one of its values.
inline sim::Fault& OnFlash(Engine::Operation operation, std::uint32_t selector = 0)
{
    return processor.faults.When([=](const sim::Packet& request) {
        return request.Command() == Engine::Command && request.U32(16) == operation && request.U32(28) == selector;
    });
}

/// An answer with this result word and status value.
inline auto FlashAnswer(std::uint32_t result, std::uint32_t value = 0)
{
    return [=](const sim::Packet& request) { return request.Reply(60).Put32(12, result).Put32(32, value); };
}

/// The operations that have arrived since the last call, a run of the same one counted once.
inline std::vector<std::uint32_t> TakeFlashOperations()
{
    std::vector<std::uint32_t> operations;
    for (const sim::Packet& request : processor.Received(Engine::Command)) {
        if (operations.empty() || operations.back() != request.U32(16))
            operations.push_back(request.U32(16));
    }
    processor.received.clear();
    return operations;
}

} // namespace test
