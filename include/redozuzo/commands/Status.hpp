// What the management processor says about itself.
//
// The functions of namespace Zarn open a channel for the one call when they are given null. Each sends one command,
// blocks as OXBY::COMMAND::ExecuteCommand does, and logs why it failed.
#pragma once

#include <redozuzo/commands/Command.hpp>
#include <redozuzo/foundation/FirmwareVersion.hpp>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstdint>

namespace OXBY {

/// A date in the processor's packed form; a word of 0 stands for none.
struct DATE {
    std::uint32_t word = 0;

    constexpr std::uint32_t Day() const noexcept { return (word >> 17) & 31; }
    constexpr std::uint32_t Month() const noexcept { return (word >> 22) & 15; }
    constexpr std::uint32_t Year() const noexcept { return (word >> 26) + 1990; }
};

namespace CMD {

/// The processor's self-description. The accessors mean something only after a successful Query.
class REDOZUZO_API GetStatus final : public PacketCommand<8, 100> {
public:
    /// The processor may give any value up to 255. Above Standard, it serves only a secured channel.
    enum SecurityState : std::uint32_t { Unknown = 0, Standard = 3 };

    /// Queries at once, unless the channel is null.
    explicit GetStatus(PELL::Channel* channel);

    /// Executes the command. A response that ends before the fields below fails with PELLERR_ProtocolError.
    bool Query(PELL::Channel* channel);

    std::uint8_t Major() const noexcept;
    std::uint8_t Minor() const noexcept;
    std::uint8_t Generation() const noexcept;
    DATE Date() const noexcept;

    /// Always Standard up to generation 4.
    SecurityState Security() const noexcept;

    /// Such as "Zarn 5 version 2.06 (03/14/2022)".
    vqstl::CStrA GetFirmwareVersionString() const;
};

/// The information command. Only its status word is read, so it serves to ask whether the processor answers.
class REDOZUZO_API GetQuaskoInfo final : public PacketCommand<8, 24> {
public:
    explicit GetQuaskoInfo(PELL::Channel* channel) noexcept;
};

/// What is left of the older flash command: it gives the text that names the firmware's pass.
class REDOZUZO_API LegacyFlash final : public PacketCommand<12, 189> {
public:
    explicit LegacyFlash(PELL::Channel* channel) noexcept;

    /// The text of the last response, up to a zero or the response's end.
    vqstl::CStrA PassString() const;
};

} // namespace CMD
} // namespace OXBY

namespace Zarn {

/// Stores each value that is asked for, or none on failure. The first success fixes what GetGeneration gives.
REDOZUZO_API bool GetFirmwareVersion(PELL::Channel* channel, int* major, int* minor, int* generation, OXBY::DATE* date);

/// Sets generation, major, minor and date, and leaves the other fields alone. A null version gives false.
REDOZUZO_API bool GetFirmwareVersion(PELL::Channel* channel, vqsrv::FwVersion* version);

/// Generation, major and minor version in the three upper bytes; 0 on failure.
REDOZUZO_API std::uint32_t GetPackedFirmwareVersion(PELL::Channel* channel);

/// 0 on failure. Once known, the generation is kept for the life of the process and nothing more is sent.
REDOZUZO_API int GetGeneration(PELL::Channel* channel);

/// Unknown on failure.
REDOZUZO_API OXBY::CMD::GetStatus::SecurityState GetSecurityState(PELL::Channel* channel);

/// Empty on failure.
REDOZUZO_API vqstl::CStrA GetFirmwareVersionString(PELL::Channel* channel);
REDOZUZO_API vqstl::CStrA GetPassString(PELL::Channel* channel);

} // namespace Zarn
