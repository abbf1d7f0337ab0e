#include <redozuzo/redfish/HTTP.hpp>

#include "foundation/CredentialText.h"
#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/credentials/Record.h"
#include "redfish/HttpText.h"
#include "redfish/ResponseReader.h"

#include <redozuzo/foundation/Base64.h>
#include <redozuzo/foundation/LoadedCredentials.hpp>
#include <redozuzo/foundation/crypto/Crypto.hpp>
#include <redozuzo/redfish/NetSocket.hpp>

#include <string>

using vqstl::CStrA;

namespace vqsrv {
namespace {

struct Server {
    bool useTls = false;
    std::int32_t port = 0;
    CStrA host;

    bool operator==(const Server&) const = default;
};

/// An IPv6 address goes in brackets, and without its zone, which means nothing to the peer.
CStrA HostHeader(const CStrA& host)
{
    if (!text::Contains(host, ":") || host.view().starts_with('['))
        return host;
    return "[" + CStrA(host.view().substr(0, host.view().find('%'))) + "]";
}

HttpHeaders DefaultHeaders(const CStrA& host, const CStrA& body)
{
    HttpHeaders headers;
    headers.append("Host", HostHeader(host));
    headers.append("Accept", http::AnyMediaType);
    headers.append("Accept-Encoding", http::IdentityEncoding);
    headers.append("Connection", http::KeepAlive);
    headers.append("User-Agent", http::UserAgent);
    if (!body.empty()) {
        headers.append("Content-Type", "application/octet-string");
        headers.append("Content-Length", std::to_string(body.size()));
    }
    return headers;
}

VQSRV_RC AddBasicAuthorization(const VQSRV_CREDENTIALS& credentials, HttpHeaders& headers)
{
    const secret::CredentialText user(DecodeCredentialData(credentials.pszUserName));
    const secret::CredentialText password(DecodeCredentialData(credentials.pszPassword));
    if (!user || !password) {
        VQ_LOG(Error, "HttpClient::SendRequest: Invalid credential encoding\n");
        return VQSRV_RC_AccessDenied;
    }

    secret::Chars joined;
    for (const std::string_view piece : std::initializer_list<const char*>{user.get(), ":", password.get()})
        joined.insert(joined.end(), piece.begin(), piece.end());
    const secret::CredentialText value(Base64Encode(joined.data(), joined.size(), "Basic "));
    headers.append("Authorization", value.get());
    return VQSRV_RC_Success;
}

/// Takes a loaded record, whose token is known to fit its field.
VQSRV_RC AddAuthorization(const VQSRV_CREDENTIALS& credentials, HttpHeaders& headers)
{
    if (credentials.CredentialType == PELL_CredentialType_ObscuredUserAndPassword)
        return AddBasicAuthorization(credentials, headers);
    if (credentials.CredentialType == PELL_CredentialType_SessionToken)
        headers.append(http::TokenHeader, {credentials.szToken, credentials.cchToken});
    return VQSRV_RC_Success;
}

/// What does not depend on how the bytes travel: the server, the credentials and the standing headers.
class HttpClientImplCommon : public HttpClient::ImplBase {
public:
    VQSRV_RC UseCredentials(const VQSRV_CREDENTIALS* credentials) override;
    VQSRV_RC Connect(const URL* url) override;
    VQSRV_RC AddRequestHeader(std::string_view name, std::string_view value) override;

protected:
    const bool m_initialised = crypto::Initialize() == VQSRV_RC_Success;
    Server m_server;
    LoadedCredentials m_credentials;
    HttpHeaders m_requestHeaders;

private:
    VQSRV_RC UseUserInformation(const URL& url);
};

VQSRV_RC HttpClientImplCommon::UseCredentials(const VQSRV_CREDENTIALS* credentials)
{
    return credentials != nullptr ? m_credentials.Load(*credentials) : VQSRV_RC_InvalidParameter;
}

VQSRV_RC HttpClientImplCommon::Connect(const URL* url)
{
    if (!m_initialised)
        return VQSRV_RC_NotSupported;
    if (url == nullptr)
        return VQSRV_RC_InvalidParameter;
    if (url->host.empty())
        return VQSRV_RC_InvalidServerName;

    // Nothing is taken from a URL that is refused, or its password would go to the server of the one before.
    const bool useTls = url->scheme.empty() || text::EqualsNoCase(url->scheme, "https");
    if (!useTls && !text::EqualsNoCase(url->scheme, "http"))
        return VQSRV_RC_InvalidDataFormat;
    const std::int32_t defaultPort = useTls ? http::SecurePort : http::PlainPort;
    Server server{useTls, url->port != 0 ? url->port : defaultPort, url->host};
    if (const VQSRV_RC result = UseUserInformation(*url); result != VQSRV_RC_Success)
        return result;

    if (server != m_server)
        Close();
    m_server = std::move(server);
    return VQSRV_RC_Success;
}

VQSRV_RC HttpClientImplCommon::UseUserInformation(const URL& url)
{
    if (url.user.empty())
        return VQSRV_RC_Success;
    const VQSRV_CREDENTIALS credentials = record::UserAndPassword(url.user.c_str(), url.password.c_str());
    return UseCredentials(&credentials);
}

VQSRV_RC HttpClientImplCommon::AddRequestHeader(std::string_view name, std::string_view value)
{
    m_requestHeaders.AddHeader(name, value, true);
    return VQSRV_RC_Success;
}

class HttpClientImpl final : public HttpClientImplCommon {
public:
    ~HttpClientImpl() override { Close(); }

    void Close() noexcept override;
    VQSRV_RC SendRequest(const HttpRequest* request) override;
    VQSRV_RC ReceiveResponse(HttpResponse* response) override;

private:
    bool IsConnected() const { return !m_server.host.empty(); }

    VQSRV_RC CollectHeaders(const HttpRequest& request, HttpHeaders& headers);
    VQSRV_RC OpenSocket();
    VQSRV_RC WriteRequest(const HttpRequest& request, const HttpHeaders& headers);
    VQSRV_RC WriteHeaders(const HttpHeaders& headers);
    VQSRV_RC SocketFailed(const char* what) const;
    VQSRV_RC ReadResponse(HttpResponse& response);

    /// After half a message nothing more can be said on a connection, whether a result or an exception cut it short.
    template <class Transfer>
    VQSRV_RC ClosingOnFailure(Transfer transfer)
    {
        VQSRV_RC result = VQSRV_RC_ExceptionCaught;
        const owned::AtExit close([&] {
            if (result != VQSRV_RC_Success)
                Close();
        });
        result = transfer();
        return result;
    }

    NetSocket m_socket;
    bool m_responsePending = false;
    bool m_headPending = false;
};

void HttpClientImpl::Close() noexcept
{
    if (m_socket.IsOpen()) {
        m_socket.Close();
        VQ_LOG(Info, "HttpClient::Close: Connection closed\n");
    }
}

VQSRV_RC HttpClientImpl::SendRequest(const HttpRequest* request)
{
    if (!m_initialised)
        return VQSRV_RC_NotSupported;
    if (!IsConnected())
        return VQSRV_RC_NotConnected;
    if (m_responsePending)
        return VQSRV_RC_InvalidOperation;
    if (request == nullptr)
        return VQSRV_RC_InvalidParameter;

    HttpHeaders headers;
    if (const VQSRV_RC result = CollectHeaders(*request, headers); result != VQSRV_RC_Success)
        return result;
    if (const VQSRV_RC result = OpenSocket(); result != VQSRV_RC_Success)
        return result;

    const VQSRV_RC result = ClosingOnFailure([&] { return WriteRequest(*request, headers); });
    m_responsePending = result == VQSRV_RC_Success;
    m_headPending = text::EqualsNoCase(request->method, "HEAD");
    return result;
}

VQSRV_RC HttpClientImpl::CollectHeaders(const HttpRequest& request, HttpHeaders& headers)
{
    headers = DefaultHeaders(m_server.host, request.body);
    if (const VQSRV_RC result = AddAuthorization(*m_credentials, headers); result != VQSRV_RC_Success) {
        Close();
        return result;
    }
    headers.MergeHeaders(m_requestHeaders);
    headers.MergeHeaders(request.headers);
    return http::IsSafeToSend(request, headers) ? VQSRV_RC_Success : VQSRV_RC_InvalidParameter;
}

VQSRV_RC HttpClientImpl::OpenSocket()
{
    if (m_socket.IsOpen())
        return VQSRV_RC_Success;
    const auto& [useTls, port, host] = m_server;
    VQ_LOG(Info, "HttpClient::SendRequest: Connecting to %s:%d\n", host.c_str(), port);
    return m_socket.Connect(host.c_str(), port, useTls, useTls ? m_credentials.Get() : nullptr);
}

VQSRV_RC HttpClientImpl::WriteRequest(const HttpRequest& request, const HttpHeaders& headers)
{
    if (m_socket.WriteString(http::RequestLine(request)) != VQSRV_RC_Success)
        return SocketFailed("write failed (req)");
    if (WriteHeaders(headers) != VQSRV_RC_Success)
        return SocketFailed("write failed (headers)");
    if (m_socket.Write(request.body.data(), request.body.size()) != VQSRV_RC_Success)
        return SocketFailed("write failed (body)");
    if (m_socket.Flush() != VQSRV_RC_Success)
        return SocketFailed("flush failed");
    return VQSRV_RC_Success;
}

VQSRV_RC HttpClientImpl::WriteHeaders(const HttpHeaders& headers)
{
    CStrA lines;
    const secret::WipeAtExit wipe(lines);
    headers.GetHeaderLines(lines);
    const VQSRV_RC result = m_socket.WriteString(lines);
    return result == VQSRV_RC_Success ? m_socket.WriteString(http::LineEnd) : result;
}

VQSRV_RC HttpClientImpl::SocketFailed(const char* what) const
{
    VQ_LOG(Error, "HttpClient::SendRequest: Socket %s\n", what);
    return m_socket.lastResult;
}

VQSRV_RC HttpClientImpl::ReceiveResponse(HttpResponse* response)
{
    if (response == nullptr)
        return VQSRV_RC_InvalidParameter;
    http::Clear(*response);
    if (!m_initialised)
        return VQSRV_RC_NotSupported;
    if (!std::exchange(m_responsePending, false))
        return VQSRV_RC_InvalidOperation;
    if (!m_socket.IsOpen())
        return VQSRV_RC_NotConnected;

    return ClosingOnFailure([&] { return ReadResponse(*response); });
}

VQSRV_RC HttpClientImpl::ReadResponse(HttpResponse& response)
{
    const VQSRV_RC result = http::ReadResponse(m_socket, m_headPending, response);
    if (!text::EqualsNoCase(response.headers.GetHeader("Connection"), http::KeepAlive))
        Close();
    return result;
}

} // namespace

HttpClient::HttpClient() : m_impl(std::make_unique<HttpClientImpl>()) {}

} // namespace vqsrv
