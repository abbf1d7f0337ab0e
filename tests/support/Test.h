// What every test needs. A test starts with a new simulated machine, whose disk is its current directory.
#pragma once

#include "simulator/Machine.h"

#include <redozuzo/foundation/DebugPrint.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <gmock/gmock.h>

#include <chrono>
#include <ostream>
#include <string>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

namespace vqstl {
inline void PrintTo(const CStrA& text, std::ostream* out)
{
    *out << testing::PrintToString(std::string(text.view()));
}
} // namespace vqstl

namespace test {

inline sim::Machine& machine = sim::TheMachine();
inline sim::Processor& processor = machine.processor;
inline sim::Driver& driver = machine.driver;
inline sim::Disk& disk = machine.disk;

/// Switches the debug log on, at its highest level.
class Log {
public:
    Log() { _DebugPrintInitialize(nullptr, nullptr, nullptr); }
    ~Log() { _DebugPrintTerminate(); }

    std::string Text() const { return disk.Read("/tmp/server.debug.log"); }
};

/// The virtual time that an action takes.
template <class Action>
sim::Duration Timed(Action action)
{
    const sim::Duration start = machine.clock.Now();
    action();
    return machine.clock.Now() - start;
}

/// Bytes in which a shifted, repeated or dropped piece shows.
inline sim::Bytes Pattern(std::size_t size)
{
    sim::Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761U) >> 13);
    return bytes;
}

/// The bytes of an even number of hexadecimal digits.
inline sim::Bytes FromHex(const std::string& digits)
{
    sim::Bytes bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace test
