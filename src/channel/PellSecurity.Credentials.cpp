// The process-wide credentials, and the login that they call for.

#include <redozuzo/channel/PellSecurity.h>

#include "channel/Security.h"
#include "foundation/CredentialText.h"

#include <redozuzo/channel/Channel.hpp>

#include <shared_mutex>

using namespace PELL;
using namespace PELLSEC;

namespace {

constexpr PELLHDR CheckHeader{8, 0xFF02, Command::Information, 0, 0};
constexpr std::size_t CheckReplySize = 24;

/// Logins share the lock. The record has no destructor, since at exit OpenSSL may already have gone.
std::shared_mutex s_CredentialsLock;
VQSRV_CREDENTIALS s_Credentials;

PELLERR TranslateErrorCode(VQSRV_RC code)
{
    switch (code) {
    case VQSRV_RC_Success:
        return PELLERR_Success;
    case VQSRV_RC_InvalidParameter:
    case VQSRV_RC_MissingParameter:
        return PELLERR_InvalidParameter;
    case VQSRV_RC_ConflictingOptions:
    case VQSRV_RC_InvalidData:
        return PELLERR_ProtocolError;
    case VQSRV_RC_NotSupported:
        return PELLERR_NotSupported;
    case VQSRV_RC_Canceled:
        return PELLERR_NotReady;
    case VQSRV_RC_AccessDenied:
        return PELLERR_AccessDenied;
    default:
        return PELLERR_GeneralFailure;
    }
}

PELLERR LoginWithScrambledPassword(CHANNEL& channel, SessionId& sessionId)
{
    const secret::CredentialText user(DecodeCredentialData(s_Credentials.pszUserName));
    const secret::CredentialText password(DecodeCredentialData(s_Credentials.pszPassword));
    return user && password ? LoginWithPassword(channel, user.get(), password.get(), sessionId) : PELLERR_AccessDenied;
}

PELLERR Login(CHANNEL& channel, AgreementHash& hash, SessionId& sessionId)
{
    const PELLERR status = s_Credentials.CredentialType == PELL_CredentialType_PublicKey
                               ? LoginWithCertificate(channel, s_Credentials.pPublicKeyContext, hash, sessionId)
                               : LoginWithScrambledPassword(channel, sessionId);
    if (status == PELLERR_Success)
        VQ_LOG(Info, "PellSecurity: CHANNEL %p (%d): Created session\n", static_cast<void*>(&channel),
               channel.ChannelNumber);
    return status == PELLERR_CommandFailed ? PELLERR_AccessDenied : status;
}

PELLERR Authenticate(CHANNEL& channel, Context& context)
{
    const std::shared_lock lock(s_CredentialsLock);
    s_Privileges = 0;
    secret::Wipe(context.sessionId);

    switch (s_Credentials.CredentialType) {
    case PELL_CredentialType_Default:
        VQ_LOG(Info, "PellSec_Authenticate: CredentialType = Default\n");
        return PELLERR_Success;
    case PELL_CredentialType_None:
        VQ_LOG(Info, "PellSec_Authenticate: CredentialType = None\n");
        return PELLERR_Success;
    case PELL_CredentialType_SystemService:
        VQ_LOG(Info, "PellSec_Authenticate: CredentialType = System service\n");
        return PELLERR_Success;
    case PELL_CredentialType_ObscuredUserAndPassword:
        VQ_LOG(Info, "PellSec_Authenticate: CredentialType = User name and password\n");
        return Login(channel, context.agreementHash, context.sessionId);
    case PELL_CredentialType_PublicKey:
        VQ_LOG(Info, "PellSec_Authenticate: CredentialType = Certificate\n");
        return Login(channel, context.agreementHash, context.sessionId);
    default:
        VQ_LOG(Error, "PellSec_Authenticate: Invalid CredentialType\n");
        return PELLERR_AccessDenied;
    }
}

/// The exchange prepares the channel, and so logs in. What the response itself says does not matter.
PELLERR VerifySecurity(HCHANNEL channel)
{
    std::array<std::uint8_t, CheckReplySize> buffer{};
    const PELLERR status = PellPacketExchange(channel, Request<CheckHeader>().data(), buffer.data(), buffer.size());
    if (status == PELLERR_AccessDenied || status == PELLERR_CommandFailed) {
        VQ_LOG(Error, "VerifySecurity: Security is required\n");
        return PELLERR_AccessDenied;
    }
    if (status != PELLERR_Success)
        VQ_LOG(Error, "VerifySecurity: Transaction failed (%u)\n", status);
    return status;
}

} // namespace

PELLERR PellSec_Authenticate(HCHANNEL channel)
{
    const SecurityCall call("PellSec_Authenticate", channel);
    if (call.Refused())
        return call.Status();
    if (call.GetContext() == nullptr || !channel->IsEncrypting())
        return PELLERR_NotSupported;
    return CatchOutOfMemory([&] { return Authenticate(*channel, *call.GetContext()); });
}

void PellSec_Terminate()
{
    const std::lock_guard lock(s_CredentialsLock);
    FreeLoadedCredentials(&s_Credentials);
    s_Privileges = 0;
}

PELLERR PellUseCredentials(const VQSRV_CREDENTIALS* credentials)
{
    const trace::Scope scope("PellUseCredentials");
    if (credentials == nullptr) {
        VQ_LOG(Error, "PellUseCredentials: Invalid parameter: pCredentials == NULL\n");
        return PELLERR_InvalidParameter;
    }
    const std::lock_guard lock(s_CredentialsLock);
    FreeLoadedCredentials(&s_Credentials);
    s_Privileges = 0;
    return CatchOutOfMemory([&] { return TranslateErrorCode(ProcessCredentials(credentials, &s_Credentials)); });
}

int PellHasCredentials()
{
    if (IsPellDisableSecurity() != 0 || IsKnownToBeTooOld())
        return 1;
    const std::shared_lock lock(s_CredentialsLock);
    return s_Credentials.CredentialType != PELL_CredentialType_Default ? 1 : 0;
}

PELLERR PellVerifyCredentials()
{
    const trace::Scope scope("PellVerifyCredentials");
    if (IsPellDisableSecurity() != 0)
        return PELLERR_NotSupported;
    if (PellIsSecuritySupported() == 0)
        return PELLERR_Success;
    const Channel channel(PELL_Purpose_CredentialCheck);
    if (channel.Handle() == nullptr)
        return channel.LastError();

    const PELLERR status = VerifySecurity(channel.Handle());
    if (status == PELLERR_Success)
        VQ_LOG(Info, "PellVerifyCredentials: Credentials are valid\n");
    else if (status == PELLERR_AccessDenied)
        VQ_LOG(Error, "PellVerifyCredentials: Credentials ARE NOT valid\n");
    else
        VQ_LOG(Error, "PellVerifyCredentials: Can't communicate with BMC\n");
    return status;
}

PELLERR PellGetUserPrivileges(uint32_t* privileges)
{
    if (privileges == nullptr)
        return PELLERR_InvalidParameter;
    const PELLERR status = s_Privileges == 0 ? PellVerifyCredentials() : PELLERR_Success;
    if (status == PELLERR_Success)
        *privileges = s_Privileges;
    return status;
}

PELLERR PellLoadCredentialsFromFile(VQSRV_CREDENTIALS* credentials, const char* path)
{
    return CatchOutOfMemory([&] { return TranslateErrorCode(LoadCredentialsFromFile(credentials, path)); });
}

PELLERR PellSaveCredentialsToFile(const VQSRV_CREDENTIALS* credentials, const char* path)
{
    return CatchOutOfMemory([&] { return TranslateErrorCode(SaveCredentialsToFile(credentials, path)); });
}

void PellFreeLoadedCredentials(VQSRV_CREDENTIALS* credentials)
{
    FreeLoadedCredentials(credentials);
}
