#include "redfish/ResponseReader.h"

#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "redfish/HttpText.h"
#include "redfish/Status.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace http {
namespace {

constexpr std::string_view Version10 = "HTTP/1.0 ";

/// With its line end.
constexpr std::size_t MaxLineLength = 64 * 1024;
constexpr std::size_t LineStep = 512;

/// How far a body's memory may run ahead of the bytes that have arrived.
constexpr std::size_t BodyStep = 16 * 1024;

class Reader {
public:
    Reader(vqsrv::NetSocket& socket, vqsrv::HttpResponse& response) : m_socket(socket), m_response(response) {}

    VQSRV_RC ReceiveResponseStatus();
    VQSRV_RC ReceiveResponseHeaders();
    VQSRV_RC ReceiveResponseBody();

private:
    VQSRV_RC ReadChunks();
    VQSRV_RC ReadChunk(std::uint64_t size);
    VQSRV_RC ReadBodyBytes(std::uint64_t size);
    VQSRV_RC ReadLine();
    VQSRV_RC ReadWholeLine();

    std::string_view Line() const { return {m_line.data(), m_line.size()}; }

    vqsrv::NetSocket& m_socket;
    vqsrv::HttpResponse& m_response;
    secret::Chars m_line;
};

/// What follows the first `count` characters.
std::string_view After(std::string_view line, std::size_t count)
{
    return line.substr(std::min(count, line.size()));
}

/// 0 when none is announced. One too large to count stays too large to arrive.
std::uint64_t ContentLength(const vqsrv::HttpHeaders& headers)
{
    const long long length = std::strtoll(headers.GetHeader("Content-Length").c_str(), nullptr, 10);
    return static_cast<std::uint64_t>(std::max(length, 0LL));
}

VQSRV_RC InvalidChunk()
{
    VQ_LOG(Error, "HttpClient::ReceiveResponseBody: Invalid chunk\n");
    return VQSRV_RC_InvalidDataFormat;
}

VQSRV_RC Reader::ReceiveResponseStatus()
{
    if (const VQSRV_RC result = ReadLine(); result != VQSRV_RC_Success) {
        VQ_LOG(Error, "HttpClient::ReceiveResponseStatus: Socket.ReadLine failed\n");
        return result;
    }
    if (!Line().starts_with(Version11) && !Line().starts_with(Version10)) {
        VQ_LOG(Error, "HttpClient::ReceiveResponseStatus: Response doesn't begin with HTTP/1.1\n");
        return VQSRV_RC_InvalidDataFormat;
    }

    const std::string_view rest = After(Line(), Version11.size());
    m_response.status = ParseStatusCode(rest);
    if (!IsValidStatus(m_response.status)) {
        VQ_LOG(Error, "HttpClient::ReceiveResponseStatus: Invalid status code\n");
        return VQSRV_RC_InvalidDataFormat;
    }

    m_response.reason = vqstl::CStrA(text::Trim(After(rest, StatusCodeWidth)));
    if (!IsSuccess(m_response.status))
        VQ_LOG(Detail, "HttpClient::ReceiveResponseStatus: %d %s\n", m_response.status, m_response.reason.c_str());
    return VQSRV_RC_Success;
}

VQSRV_RC Reader::ReceiveResponseHeaders()
{
    for (;;) {
        if (const VQSRV_RC result = ReadWholeLine(); result != VQSRV_RC_Success) {
            VQ_LOG(Error, "HttpClient::ReceiveResponseHeaders: Socket read failed\n");
            return result;
        }
        const std::string_view line = text::TrimRight(Line());
        if (line.empty())
            break;

        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos) {
            VQ_LOG(Error, "HttpClient::ReceiveResponseHeaders: Invalid header: %.*s\n", static_cast<int>(line.size()),
                   line.data());
            return VQSRV_RC_InvalidDataFormat;
        }
        m_response.headers.append(line.substr(0, colon), line.substr(colon + 1));
    }
    VQ_LOG(Detail, "HttpClient::ReceiveResponseHeaders: Received %zu headers\n", m_response.headers.size());
    return VQSRV_RC_Success;
}

VQSRV_RC Reader::ReceiveResponseBody()
{
    const bool chunked = m_response.headers.GetHeader("Transfer-Encoding") == "chunked";
    const VQSRV_RC result = chunked ? ReadChunks() : ReadBodyBytes(ContentLength(m_response.headers));
    if (result == VQSRV_RC_IOError)
        VQ_LOG(Error, "HttpClient::ReceiveResponseBody: Socket read failed\n");
    else if (result == VQSRV_RC_Success)
        VQ_LOG(Detail, "HttpClient::ReceiveResponseBody: Received %zu bytes\n", m_response.body.size());
    return result;
}

VQSRV_RC Reader::ReadChunks()
{
    for (;;) {
        if (const VQSRV_RC result = ReadWholeLine(); result != VQSRV_RC_Success)
            return result;
        std::uint64_t size = 0;
        if (std::from_chars(Line().begin(), Line().end(), size, 16).ec != std::errc())
            return InvalidChunk();

        // The body is complete with its last chunk, even if the stream ends before the line that follows.
        if (size == 0)
            return ReadLine();
        if (const VQSRV_RC result = ReadChunk(size); result != VQSRV_RC_Success)
            return result;
    }
}

VQSRV_RC Reader::ReadChunk(std::uint64_t size)
{
    if (const VQSRV_RC result = ReadBodyBytes(size); result != VQSRV_RC_Success)
        return result;
    if (const VQSRV_RC result = ReadWholeLine(); result != VQSRV_RC_Success)
        return result;

    // Anything before the line end is data that the size left out, and would be lost.
    return text::Trim(Line()).empty() ? VQSRV_RC_Success : InvalidChunk();
}

VQSRV_RC Reader::ReadBodyBytes(std::uint64_t size)
{
    vqstl::CStrA& body = m_response.body;
    while (size != 0) {
        const std::size_t arrived = body.size();
        const std::size_t room = std::min<std::uint64_t>(size, BodyStep);
        body.resize(arrived + room);

        std::size_t count = 0;
        const VQSRV_RC result = m_socket.Read(body.writable() + arrived, room, count);
        body.resize(arrived + count);
        if (result != VQSRV_RC_Success)
            return result;
        if (count == 0)
            return VQSRV_RC_IOError;
        size -= count;
    }
    return VQSRV_RC_Success;
}

/// Joins the pieces of a line. It lacks its line feed only where the stream has ended.
VQSRV_RC Reader::ReadLine()
{
    m_line.clear();
    std::size_t count = 0;
    do {
        const std::size_t joined = m_line.size();
        m_line.resize(joined + LineStep);
        const VQSRV_RC result = m_socket.ReadLine(&m_line[joined], LineStep, count);
        m_line.resize(joined + count);
        if (result != VQSRV_RC_Success)
            return result;
        if (m_line.size() > MaxLineLength) {
            VQ_LOG(Error, "HttpClient::ReceiveResponse: Line is too long\n");
            return VQSRV_RC_InvalidDataFormat;
        }
    } while (count != 0 && !Line().ends_with('\n'));
    return VQSRV_RC_Success;
}

VQSRV_RC Reader::ReadWholeLine()
{
    const VQSRV_RC result = ReadLine();
    return result == VQSRV_RC_Success && !Line().ends_with('\n') ? VQSRV_RC_IOError : result;
}

} // namespace

VQSRV_RC ReadResponse(vqsrv::NetSocket& socket, bool answersHead, vqsrv::HttpResponse& response)
{
    Reader reader(socket, response);
    if (const VQSRV_RC result = reader.ReceiveResponseStatus(); result != VQSRV_RC_Success)
        return result;
    if (const VQSRV_RC result = reader.ReceiveResponseHeaders(); result != VQSRV_RC_Success)
        return result;

    // These may announce the resource's length, and waiting for that many bytes would never end.
    if (answersHead || response.status == NotModified)
        return VQSRV_RC_Success;
    return reader.ReceiveResponseBody();
}

} // namespace http
