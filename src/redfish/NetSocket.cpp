#include <redozuzo/redfish/NetSocket.hpp>

#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "redfish/HttpText.h"
#include "redfish/TcpBio.h"
#include "redfish/Tls.h"

#include <redozuzo/foundation/crypto/Crypto.hpp>

#include <openssl/err.h>

#include <algorithm>
#include <array>
#include <climits>
#include <span>

namespace vqsrv {
namespace {

constexpr std::size_t LinePieceSize = 4096;

/// The most that one TLS record carries.
constexpr std::size_t BufferSize = 16 * 1024;

/// OpenSSL counts bytes in an int.
int Limited(std::size_t size)
{
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

std::string WithoutBrackets(std::string_view host)
{
    return std::string(host.starts_with('[') && host.ends_with(']') ? host.substr(1, host.size() - 2) : host);
}

VQSRV_RC CannotConnect(const char* step)
{
    VQ_LOG(Detail, "NetSocket::Connect: %s failed\n", step);
    crypto::DebugPrintCryptoErrorMsg(step);
    return VQSRV_RC_CantConnect;
}

VQSRV_RC Outcome(bool succeeded, const char* operation)
{
    if (succeeded)
        return VQSRV_RC_Success;
    crypto::DebugPrintCryptoErrorMsg(operation);
    return VQSRV_RC_IOError;
}

/// A TCP BIO, under an SSL BIO for TLS. The buffers above them are its own, because a buffering BIO would keep
/// passwords and tokens where they cannot be wiped.
class NetSocketImpl_OpenSSL final : public NetSocket::ImplBase {
public:
    ~NetSocketImpl_OpenSSL() override { Close(); }

    bool IsOpen() const noexcept override { return m_chain != nullptr; }
    void Close() noexcept override;
    VQSRV_RC Connect(const char* host, std::int32_t port, bool useTls, const VQSRV_CREDENTIALS* credentials) override;
    VQSRV_RC Read(void* buffer, std::size_t size, std::size_t& count) override;
    VQSRV_RC ReadLine(char* buffer, std::size_t size, std::size_t& count) override;
    VQSRV_RC ReadLine(vqstl::CStrA& text) override;

    VQSRV_RC Write(const void* data, std::size_t size) override
    {
        return Outcome(Put({static_cast<const char*>(data), size}), "NetSocket::Write");
    }

    VQSRV_RC WriteString(std::string_view text) override { return Outcome(Put(text), "NetSocket::WriteString"); }
    VQSRV_RC Flush() override { return Outcome(SendBuffered(), "NetSocket::Flush"); }

private:
    VQSRV_RC ConnectPlain(const char* host, std::uint16_t port);
    VQSRV_RC ConnectTls(const char* host, std::uint16_t port, const VQSRV_CREDENTIALS* credentials);

    bool Receive(std::span<char> buffer, std::size_t& count);
    bool Refill();
    std::size_t Take(char* buffer, std::size_t size);

    bool Put(std::string_view bytes);
    bool Send(std::string_view bytes);
    bool SendBuffered();

    const bool m_initialised = crypto::Initialize() == VQSRV_RC_Success;
    tls::Context m_context;
    openssl::Bio m_chain;
    SSL* m_tls = nullptr; ///< borrowed from the chain; null unless the connection uses TLS

    secret::Chars m_received = secret::Chars(BufferSize);
    std::string_view m_unread; ///< lies in m_received
    secret::Chars m_unsent;
    bool m_sendFailed = false;
};

void NetSocketImpl_OpenSSL::Close() noexcept
{
    if (!IsOpen())
        return;

    // The closing alert may find the peer gone. That is no error to leave on the host program's queue.
    ERR_set_mark();
    m_chain.reset();
    ERR_pop_to_mark();

    m_tls = nullptr;
    secret::Wipe(m_received);
    m_unread = {};
    m_unsent = secret::Chars();
    m_sendFailed = false;
}

VQSRV_RC NetSocketImpl_OpenSSL::Connect(const char* host, std::int32_t port, bool useTls,
                                        const VQSRV_CREDENTIALS* credentials)
{
    if (!m_initialised)
        return VQSRV_RC_NotSupported;
    if (IsOpen())
        return VQSRV_RC_InvalidOperation;
    if (text::IsNullOrEmpty(host) || port < 1 || port > UINT16_MAX) {
        VQ_LOG(Detail, "NetSocket::Connect: Invalid host/port\n");
        return VQSRV_RC_InvalidParameter;
    }

    const auto tcpPort = static_cast<std::uint16_t>(port);
    return useTls || port == http::SecurePort ? ConnectTls(host, tcpPort, credentials) : ConnectPlain(host, tcpPort);
}

VQSRV_RC NetSocketImpl_OpenSSL::ConnectPlain(const char* host, std::uint16_t port)
{
    openssl::Bio connection = tcp::NewConnectBio(WithoutBrackets(host), port);
    if (!connection)
        return CannotConnect("BIO_new_connect");
    if (BIO_do_connect(connection.get()) != 1)
        return CannotConnect("BIO_do_connect");
    m_chain = std::move(connection);
    return VQSRV_RC_Success;
}

VQSRV_RC NetSocketImpl_OpenSSL::ConnectTls(const char* host, std::uint16_t port, const VQSRV_CREDENTIALS* credentials)
{
    m_context = tls::NewClientContext();
    if (!m_context)
        return VQSRV_RC_GeneralFailure;

    openssl::Bio chain(BIO_new_ssl(m_context.get(), 1));
    SSL* connection = nullptr;
    if (!chain || BIO_get_ssl(chain.get(), &connection) != 1 || !tls::ExpectServer(connection, host))
        return CannotConnect("BIO_new_connect");
    tls::PresentCertificate(connection, credentials);

    if (const VQSRV_RC result = ConnectPlain(host, port); result != VQSRV_RC_Success)
        return result;
    BIO_push(chain.get(), m_chain.release());
    if (BIO_do_handshake(chain.get()) != 1)
        return CannotConnect("BIO_do_handshake");

    m_chain = std::move(chain);
    m_tls = connection;
    return VQSRV_RC_Success;
}

VQSRV_RC NetSocketImpl_OpenSSL::Read(void* buffer, std::size_t size, std::size_t& count)
{
    count = 0;
    const std::span room(static_cast<char*>(buffer), size);
    if (m_unread.empty() && size >= BufferSize)
        return Outcome(Receive(room, count), "NetSocket::Read");

    const bool succeeded = size == 0 ? IsOpen() : Refill();
    count = Take(room.data(), room.size());
    return Outcome(succeeded, "NetSocket::Read");
}

VQSRV_RC NetSocketImpl_OpenSSL::ReadLine(char* buffer, std::size_t size, std::size_t& count)
{
    count = 0;
    if (size == 0)
        return VQSRV_RC_InvalidParameter;

    bool succeeded = IsOpen();
    while (count < size - 1 && !std::string_view(buffer, count).ends_with('\n')) {
        succeeded = Refill();
        if (m_unread.empty())
            break;
        const std::size_t lineLength = std::min(m_unread.find('\n'), m_unread.size()) + 1;
        count += Take(buffer + count, std::min(lineLength, size - 1 - count));
    }
    buffer[count] = '\0';
    return Outcome(succeeded, "NetSocket::ReadLine");
}

VQSRV_RC NetSocketImpl_OpenSSL::ReadLine(vqstl::CStrA& text)
{
    std::array<char, LinePieceSize> piece;
    const secret::WipeAtExit wipe(piece);
    std::size_t count = 0;
    const VQSRV_RC result = ReadLine(piece.data(), piece.size(), count);
    text._assign(piece.data(), result == VQSRV_RC_Success ? count : 0);
    return result;
}

/// One read from the connection; a count of 0 is the end of the stream.
bool NetSocketImpl_OpenSSL::Receive(std::span<char> buffer, std::size_t& count)
{
    if (!IsOpen())
        return false;

    // TLS gives 0 after a fatal alert too, and only an empty error queue tells the two apart.
    ERR_clear_error();
    const int result = BIO_read(m_chain.get(), buffer.data(), Limited(buffer.size()));
    count = static_cast<std::size_t>(std::max(result, 0));
    return result > 0 || (m_tls != nullptr ? SSL_get_error(m_tls, result) == SSL_ERROR_ZERO_RETURN : result == 0);
}

/// Waits for bytes unless some are unread. None are afterwards at the end of the stream or on a failure.
bool NetSocketImpl_OpenSSL::Refill()
{
    if (!m_unread.empty())
        return true;
    std::size_t count = 0;
    const bool succeeded = Receive(m_received, count);
    m_unread = {m_received.data(), count};
    return succeeded;
}

std::size_t NetSocketImpl_OpenSSL::Take(char* buffer, std::size_t size)
{
    const std::size_t count = m_unread.copy(buffer, size);
    m_unread.remove_prefix(count);
    return count;
}

bool NetSocketImpl_OpenSSL::Put(std::string_view bytes)
{
    if (!IsOpen() || m_sendFailed)
        return false;
    if (bytes.size() > BufferSize - m_unsent.size())
        return SendBuffered() && Send(bytes);
    m_unsent.insert(m_unsent.end(), bytes.begin(), bytes.end());
    return true;
}

/// A failure lasts until the socket is closed: later bytes would follow a gap.
bool NetSocketImpl_OpenSSL::Send(std::string_view bytes)
{
    while (!bytes.empty() && !m_sendFailed) {
        const int count = BIO_write(m_chain.get(), bytes.data(), Limited(bytes.size()));
        if (count > 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else
            m_sendFailed = true;
    }
    return !m_sendFailed;
}

bool NetSocketImpl_OpenSSL::SendBuffered()
{
    const bool succeeded = IsOpen() && Send({m_unsent.data(), m_unsent.size()});
    secret::Wipe(m_unsent);
    m_unsent.clear();
    return succeeded;
}

} // namespace

NetSocket::NetSocket() : m_impl(std::make_unique<NetSocketImpl_OpenSSL>()) {}

} // namespace vqsrv
