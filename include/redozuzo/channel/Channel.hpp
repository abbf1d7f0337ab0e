// The channel API for C++.
#pragma once

#include <redozuzo/channel/PellAPI.h>

#include <cstdint>
#include <span>

namespace PELL {

/// Holds the channel API initialised for as long as it lives.
class Initializer {
public:
    Initializer() { PellInitialize(nullptr); }
    ~Initializer() { PellTerminate(); }

    Initializer(const Initializer&) = delete;
    Initializer& operator=(const Initializer&) = delete;
};

/// A view of a buffer that begins with a PELLHDR.
class REDOZUZO_API PACKET {
public:
    explicit PACKET(std::span<std::uint8_t> bytes) noexcept : m_bytes(bytes) {}

    /// Zeroes what follows the header, as far as the size field says and the buffer reaches.
    void ClearPayload() noexcept;

private:
    std::span<std::uint8_t> m_bytes;
};

/// One channel, owned or borrowed, with the status of its last operation. Used by one thread at a time. Its
/// operations block as the functions of PellAPI.h that they call.
class REDOZUZO_API Channel {
public:
    /// Holds no channel until Create.
    Channel() noexcept = default;

    /// Creates a channel and owns it; LastError tells whether that worked.
    explicit Channel(CHANNELPURPOSE type) { Create(type); }

    /// Borrows an HCHANNEL, which it never closes.
    explicit Channel(void* handle) noexcept : m_handle(static_cast<HCHANNEL>(handle)) {}

    ~Channel() { Close(); }

    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    /// Closes the channel held and creates a new one. PELLERR_NotSupported while a borrowed one is held.
    PELLERR Create(CHANNELPURPOSE type);

    /// PELLERR_NotSupported for a borrowed channel, which stays held.
    PELLERR Close();

    /// Stamps the request with the process's next sequence number and exchanges it. A timeout of 0 means the
    /// channel's.
    PELLERR PacketExchange(void* request, void* response, unsigned long length, int timeoutMs);

    /// Null while no channel is held.
    HCHANNEL Handle() const noexcept { return m_handle; }

    PELLERR LastError() const noexcept { return m_lastError; }

    /// Records, and gives back, the result of a call made directly on the handle.
    PELLERR SetLastError(PELLERR status) noexcept { return m_lastError = status; }

private:
    HCHANNEL m_handle = nullptr;
    PELLERR m_lastError = PELLERR_Success;
    bool m_ownsHandle = false;
};

} // namespace PELL
