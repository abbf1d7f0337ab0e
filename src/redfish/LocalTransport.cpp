#include "redfish/LocalTransport.h"

#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/Wire.h"
#include "redfish/HttpText.h"
#include "redfish/LocalMessage.h"

#include <redozuzo/channel/PellSecurity.h>
#include <redozuzo/commands/Blob.hpp>
#include <redozuzo/commands/Status.hpp>
#include <redozuzo/redfish/Client.hpp>

#include <array>

namespace redfish {
namespace {

constexpr std::size_t MaxSessionKeySize = 64;

void AddStandardHeaders(vqsrv::HttpHeaders& headers)
{
    headers.AddHeader("Host", "127.0.0.1", true);
    headers.AddHeader("Accept", http::AnyMediaType, true);
    headers.AddHeader("Accept-Encoding", http::IdentityEncoding, false);
    headers.AddHeader("Connection", http::KeepAlive, true);
    headers.AddHeader("User-Agent", http::UserAgent, true);
}

} // namespace

bool LocalTransport::CreateChannel()
{
    return m_channel.Create(PELL_Purpose_General) == PELLERR_Success && IsOK();
}

bool LocalTransport::IsOK()
{
    if (!HasHandle())
        return false;

    // Any answer will do, so it is the channel's status that counts and not the command's.
    OXBY::CMD::GetQuaskoInfo probe(nullptr);
    probe.ExecuteCommand(&m_channel, 0);
    return m_channel.LastError() == PELLERR_Success;
}

VQSRV_RC LocalTransport::UseCredentials(const VQSRV_CREDENTIALS* given)
{
    // What an earlier login left with the channel must not decide this one.
    if (m_lentCredentials || PellHasCredentials() == 0) {
        if (const PELLERR status = LendToChannel(*given); status != PELLERR_Success)
            return PellErrorToRedfishError(status);
    }
    return Transport::UseCredentials(given);
}

/// A channel cannot log in with a session token, and would not open at all if it were given one.
PELLERR LocalTransport::LendToChannel(const VQSRV_CREDENTIALS& given)
{
    const VQSRV_CREDENTIALS none;
    const PELLERR status =
        PellUseCredentials(given.CredentialType == PELL_CredentialType_SessionToken ? &none : &given);
    m_lentCredentials = true;
    return status;
}

/// Without security the channel would carry the password in the clear.
bool LocalTransport::Withholds(const char* /*scrambled*/) const
{
    return m_client.m_SecurityDisabled;
}

VQSRV_RC LocalTransport::Login()
{
    if (!(HasHandle() ? IsOK() : CreateChannel()))
        return PellErrorToRedfishError();
    UseChannelToken();
    return m_client.sessionAuthToken.empty() ? Transport::Login() : VQSRV_RC_Success;
}

void LocalTransport::UseChannelToken()
{
    if (channelTokenUsed || !m_client.sessionAuthToken.empty() || !HasHandle())
        return;
    channelTokenUsed = true;

    std::array<char, MaxSessionKeySize> key{};
    const secret::WipeAtExit wipe(key);
    std::uint32_t size = key.size();
    if (PellGetSessionKey(m_channel.Handle(), key.data(), &size) != PELLERR_Success)
        return;
    m_client.sessionAuthToken = vqstl::CStrA(text::UpToZero({key.data(), size}));
    m_client.ownsSession = false;
    VQ_LOG(Info, "redfish::LocalTransport: Using OXBY session token\n");
}

VQSRV_RC LocalTransport::Logout()
{
    // A channel that its owner has closed stays closed. Our own is opened to delete a session adopted before its use.
    if (!HasHandle() && (!UsesOwnChannel() || m_client.sessionLocation.empty()))
        return VQSRV_RC_Success;

    const VQSRV_RC rc = Transport::Logout();
    if (UsesOwnChannel())
        m_channel.Close();
    channelTokenUsed = false;
    return rc;
}

VQSRV_RC LocalTransport::Transaction(Request* request, Response* response)
{
    const VQSRV_RC rc = Prepare(*request);
    return response->result = rc == VQSRV_RC_Success ? Carry(*request, *response) : rc;
}

/// The request is checked before the channel is opened for it, and again once it may hold the channel's token.
VQSRV_RC LocalTransport::Prepare(Request& request)
{
    AddStandardHeaders(request.headers);
    if (!http::IsSafeToSend(request, request.headers))
        return VQSRV_RC_InvalidParameter;
    if (!HasHandle() && !CreateChannel())
        return PellErrorToRedfishError();
    UseChannelToken();
    AddSessionToken(request);
    return http::IsSafeToSend(request, request.headers) ? VQSRV_RC_Success : VQSRV_RC_InvalidParameter;
}

VQSRV_RC LocalTransport::Carry(const Request& request, Response& response)
{
    vqstl::CStrA text = CreateHttpRequest(request);
    const secret::WipeAtExit wipeText(text);
    vqstl::vector<unsigned char> bytes;
    const secret::WipeAtExit wipeBytes(bytes);

    switch (Zarn::BLOB::Redfish(&m_channel, text.data(), text.size(), bytes)) {
    case Zarn::BLOB::Success:
        ParseHttpResponse(wire::AsText(bytes), response);
        return response.result;
    case Zarn::BLOB::TransactionFailed:
        return PellErrorToRedfishError();
    default:
        return VQSRV_RC_GeneralFailure;
    }
}

/// The carrier also fails on a channel whose last exchange went well, as with a response too large to read.
VQSRV_RC LocalTransport::PellErrorToRedfishError() const
{
    const PELLERR status = m_channel.LastError();
    return status != PELLERR_Success ? PellErrorToRedfishError(status) : VQSRV_RC_IOError;
}

VQSRV_RC LocalTransport::PellErrorToRedfishError(PELLERR status)
{
    switch (status) {
    case PELLERR_Success:
        return VQSRV_RC_Success;
    case PELLERR_CommandFailed:
    case PELLERR_TryAgain:
    case PELLERR_Busy:
    case PELLERR_BrokenPipe:
    case PELLERR_Timeout:
        return VQSRV_RC_IOError;
    case PELLERR_AccessDenied:
        return VQSRV_RC_AccessDenied;
    case PELLERR_NoDevice:
        return VQSRV_RC_DriverNotInstalled;
    case PELLERR_InvalidParameter:
    case PELLERR_BufferTooSmall:
        return VQSRV_RC_InvalidParameter;
    case PELLERR_ProtocolError:
        return VQSRV_RC_InvalidDataFormat;
    case PELLERR_NotSupported:
        return VQSRV_RC_NotSupported;
    default:
        return VQSRV_RC_CantConnect;
    }
}

} // namespace redfish
