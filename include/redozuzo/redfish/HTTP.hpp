// An HTTP/1.1 client for one server.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/Credentials.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/redfish/HttpMessage.hpp>
#include <redozuzo/redfish/URL.hpp>

#include <memory>
#include <string_view>

namespace vqsrv {

/// Sends one request at a time over a NetSocket, which stays open while the server answers "Connection: Keep-Alive".
/// It has no time-outs, knows no proxy and follows no redirect. A client is used by one thread at a time.
///
/// A null argument gives VQSRV_RC_InvalidParameter. Connect, SendRequest and ReceiveResponse give
/// VQSRV_RC_NotSupported when the cryptographic back end did not start. Running out of memory throws std::bad_alloc.
class REDOZUZO_API HttpClient {
public:
    /// The operations of the same names below.
    class ImplBase {
    public:
        virtual ~ImplBase() = default;
        virtual VQSRV_RC UseCredentials(const VQSRV_CREDENTIALS* credentials) = 0;
        virtual VQSRV_RC Connect(const URL* url) = 0;
        virtual void Close() noexcept = 0;
        virtual VQSRV_RC AddRequestHeader(std::string_view name, std::string_view value) = 0;
        virtual VQSRV_RC SendRequest(const HttpRequest* request) = 0;
        virtual VQSRV_RC ReceiveResponse(HttpResponse* response) = 0;
    };

    HttpClient();

    /// Replaces the credentials with what ProcessCredentials makes of these, and gives its result. A user name and
    /// password go with each request as Basic authorisation, and a session token as X-Auth-Token. A certificate is
    /// presented by the next new connection; a context that the caller loaded must outlive its use here.
    VQSRV_RC UseCredentials(const VQSRV_CREDENTIALS* credentials)
    {
        return lastResult = m_impl->UseCredentials(credentials);
    }

    /// Records where requests go, without any traffic, and closes a connection to another server. The host may be an
    /// IPv6 address, and a user in the URL becomes the credentials. Gives VQSRV_RC_InvalidServerName without a host,
    /// and VQSRV_RC_InvalidDataFormat for a scheme other than http and https, which is the default. Credentials and
    /// request headers stay until they are replaced, and so go to the new server too.
    VQSRV_RC Connect(const URL* url) { return lastResult = m_impl->Connect(url); }

    /// Closes the connection; the next request opens a new one.
    void Close() noexcept { m_impl->Close(); }

    /// Sets a header for every later request. It overrides the defaults, and a request's own overrides it.
    VQSRV_RC AddRequestHeader(std::string_view name, std::string_view value)
    {
        return lastResult = m_impl->AddRequestHeader(name, value);
    }

    /// Writes a request, connecting first if need be. Besides the socket's failures, which close it, it gives
    ///   VQSRV_RC_NotConnected      before Connect;
    ///   VQSRV_RC_InvalidOperation  while the last response has not been received;
    ///   VQSRV_RC_AccessDenied      when the user name or password cannot be unscrambled, as an empty one cannot;
    ///   VQSRV_RC_InvalidParameter  with nothing sent, when the method, path or a header holds CR, LF or a zero, or
    ///                              the method or path a blank.
    VQSRV_RC SendRequest(const HttpRequest* request) { return lastResult = m_impl->SendRequest(request); }

    /// Reads the whole response to the last request; any HTTP status is a success. A body that is neither chunked nor
    /// announced by Content-Length counts as empty. After a failure the response holds what had arrived:
    ///   VQSRV_RC_InvalidOperation   no request was sent;
    ///   VQSRV_RC_NotConnected       the client was closed since;
    ///   VQSRV_RC_InvalidDataFormat  no status line, a malformed line or one above 64 KiB; closes the connection;
    ///   VQSRV_RC_IOError            a read failed or the response broke off; closes the connection.
    VQSRV_RC ReceiveResponse(HttpResponse* response) { return lastResult = m_impl->ReceiveResponse(response); }

    /// The result of the last operation that has one.
    VQSRV_RC lastResult = VQSRV_RC_Success;

private:
    const std::unique_ptr<ImplBase> m_impl;
};

} // namespace vqsrv
