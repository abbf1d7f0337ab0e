// The processor's flash engine, one operation at a time. Flasher.hpp composes them into an update.
#pragma once

#include <redozuzo/commands/Command.hpp>

#include <cstdint>
#include <span>

namespace OXBY::CMD {

/// One operation of the flash engine. It may block for five minutes, and is never sent twice.
class REDOZUZO_API Flash final : public PacketCommand<2108, 2108> {
public:
    enum OpType : std::uint32_t { QueryStatus, Open, Reset, Upload, Dispatch, QueryHandler, ResetHandler };

    /// Older processors have no flash engine.
    static constexpr int FirstGeneration = 4;

    /// How many data bytes a request or response carries at most.
    static constexpr int MaxData(int generation) noexcept { return generation > FirstGeneration ? 2048 : 1024; }

    /// At most 15 characters of the name are sent.
    Flash(PELL::Channel* channel, OpType operation, int generation, const char* name = nullptr) noexcept;

    /// What an operation is given; each uses only some of it.
    struct Input {
        std::uint32_t offset = 0;   ///< of the data in the image
        std::uint32_t argument = 0; ///< dispatch flags, or the selector of a handler's value
        std::span<const std::uint8_t> data{};
    };

    /// Executes the operation. True when the engine gave a result, whichever it is. A response too short for that
    /// result, or for the value of a successful handler query, fails with PELLERR_ProtocolError.
    bool Run(const Input& input);

    /// After a successful Run: the engine's result word, 0 for success, and the operation's status value.
    std::uint32_t Result() const noexcept;
    std::uint32_t StatusValue() const noexcept;

    /// Points at the data returned, at most MaxData bytes. Fails like Run when the response holds less than it claims.
    bool GetData(std::span<const std::uint8_t>& data) noexcept;

private:
    std::span<std::uint8_t> m_packet;
    OpType m_operation;
    int m_maxData;
};

} // namespace OXBY::CMD

namespace Zarn {

/// The functions below give the engine's result word, 0 for success, or this when the operation was not sent or got
/// no whole answer; then they store nothing. They need a channel, and a processor of generation 4 or later.
inline constexpr std::uint32_t DeviceFlashNotRun = 0xFFFFFFFF;

/// Ask about, begin and end the one flash session.
REDOZUZO_API std::uint32_t QueryDeviceFlashStatus(PELL::Channel* channel, const char* name = nullptr);
REDOZUZO_API std::uint32_t OpenDeviceFlash(PELL::Channel* channel, const char* name = nullptr);
REDOZUZO_API std::uint32_t ResetDeviceFlash(PELL::Channel* channel, const char* name = nullptr);

/// Uploads one chunk of at most Flash::MaxData bytes.
REDOZUZO_API std::uint32_t UploadDeviceFlashData(PELL::Channel* channel, int offset, const void* data, int length,
                                                 const char* name = nullptr);

/// Uploads a whole image in chunks, up to the first result that is not 0.
REDOZUZO_API std::uint32_t UploadDeviceFlashData(PELL::Channel* channel, const void* data, int length,
                                                 const char* name = nullptr);

/// Starts the update. Any pointer but the channel may be null, here and below. `out` must have room for 2048 bytes;
/// `outLength` receives the number of bytes copied there.
REDOZUZO_API std::uint32_t DeviceFlashDispatch(PELL::Channel* channel, std::uint32_t flags, std::uint32_t* status,
                                               const void* data, int dataLength, void* out, int* outLength,
                                               const char* name = nullptr);

/// Store one of the handler's values in `status`: its state for selector 1, its percentage for 2, its error code for 3.
REDOZUZO_API std::uint32_t QueryDeviceFlashHandler(PELL::Channel* channel, std::uint32_t selector,
                                                   std::uint32_t* status, const char* name = nullptr);
REDOZUZO_API std::uint32_t QueryDeviceFlashHandler(PELL::Channel* channel, std::uint32_t selector,
                                                   std::uint32_t* status, const void* data, int dataLength, void* out,
                                                   int* outLength, const char* name = nullptr);

/// Makes the handler forget its update.
REDOZUZO_API std::uint32_t ResetDeviceFlashHandler(PELL::Channel* channel, std::uint32_t* status,
                                                   const char* name = nullptr);

} // namespace Zarn
