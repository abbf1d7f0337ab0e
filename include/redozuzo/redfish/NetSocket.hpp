// A buffered client connection over TCP or TLS.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/Credentials.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vqsrv {

/// A socket is used by one thread at a time. Connecting, reading and writing block without a time limit. It never
/// raises SIGPIPE, and no program that the process executes inherits it.
///
/// A read, write or flush that fails, or finds the socket closed, gives VQSRV_RC_IOError.
class REDOZUZO_API NetSocket {
public:
    /// The operations of the same names below.
    class ImplBase {
    public:
        virtual ~ImplBase() = default;
        virtual bool IsOpen() const noexcept = 0;
        virtual void Close() noexcept = 0;
        virtual VQSRV_RC Connect(const char* host, std::int32_t port, bool useTls,
                                 const VQSRV_CREDENTIALS* credentials) = 0;
        virtual VQSRV_RC Read(void* buffer, std::size_t size, std::size_t& count) = 0;
        virtual VQSRV_RC ReadLine(char* buffer, std::size_t size, std::size_t& count) = 0;
        virtual VQSRV_RC ReadLine(vqstl::CStrA& text) = 0;
        virtual VQSRV_RC Write(const void* data, std::size_t size) = 0;
        virtual VQSRV_RC WriteString(std::string_view text) = 0;
        virtual VQSRV_RC Flush() = 0;
    };

    NetSocket();

    bool IsOpen() const noexcept { return m_impl->IsOpen(); }

    /// Drops what was not flushed or read. The socket can connect again.
    void Close() noexcept { m_impl->Close(); }

    /// Connects to a name or a numeric address, with TLS when asked to or when the port is 443. Credentials may be
    /// null; those of the public-key type are presented as the client certificate.
    ///
    /// When the host has /etc/zarn-ca.pem or /etc/bmc-ca.pem, the server's certificate must be issued under it and,
    /// unless `host` is numeric, carry that name. Without those files any certificate is accepted.
    ///
    /// Gives VQSRV_RC_InvalidOperation when already open. Any other failure leaves the socket closed:
    /// VQSRV_RC_InvalidParameter without a host or a port from 1 to 65535, VQSRV_RC_CantConnect when the server is not
    /// reached or not trusted, VQSRV_RC_NotSupported or VQSRV_RC_GeneralFailure when OpenSSL cannot be set up.
    VQSRV_RC Connect(const char* host, std::int32_t port, bool useTls, const VQSRV_CREDENTIALS* credentials)
    {
        return lastResult = m_impl->Connect(host, port, useTls, credentials);
    }

    /// Waits for some bytes and takes at most `size`. A count of 0 is the end of the stream.
    VQSRV_RC Read(void* buffer, std::size_t size, std::size_t& count)
    {
        return lastResult = m_impl->Read(buffer, size, count);
    }

    /// Reads up to and including a line feed, at most `size` - 1 bytes, and terminates them. A longer line comes in
    /// pieces. A size of 0 gives VQSRV_RC_InvalidParameter.
    VQSRV_RC ReadLine(char* buffer, std::size_t size, std::size_t& count)
    {
        return lastResult = m_impl->ReadLine(buffer, size, count);
    }

    /// The same in pieces of at most 4095 bytes. The text is empty at the end of the stream and after a failure.
    VQSRV_RC ReadLine(vqstl::CStrA& text) { return lastResult = m_impl->ReadLine(text); }

    /// Take all of the bytes or fail. They go out when the buffer is full, and on Flush.
    VQSRV_RC Write(const void* data, std::size_t size) { return lastResult = m_impl->Write(data, size); }
    VQSRV_RC WriteString(std::string_view text) { return lastResult = m_impl->WriteString(text); }

    VQSRV_RC Flush() { return lastResult = m_impl->Flush(); }

    /// The result of the last operation that has one.
    VQSRV_RC lastResult = VQSRV_RC_Success;

private:
    const std::unique_ptr<ImplBase> m_impl;
};

} // namespace vqsrv
