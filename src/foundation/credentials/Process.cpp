// From a caller's record to the loaded one.

#include "foundation/CredentialText.h"
#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/credentials/Record.h"

#include <redozuzo/foundation/Credentials.h>
#include <redozuzo/foundation/FileIo.hpp>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

#include <memory>
#include <span>

namespace {

using vqsrv::crypto::PublicKeyContext;
namespace Encoding = vqsrv::crypto::Encoding;

using Data = std::span<const char>;

/// Empty unless both the pointer and the size are given.
Data InMemory(const void* data, std::uint64_t size)
{
    return data != nullptr ? Data(static_cast<const char*>(data), size) : Data();
}

/// Gives the result of `use` on a file's contents, and wipes them.
template <class Use>
VQSRV_RC WithFile(const char* path, Use use)
{
    vqsrv::BinaryFileData file;
    const secret::WipeAtExit wipe(file);
    return file.Load(path) ? use(Data(file.data(), file.size())) : VQSRV_RC_IOError;
}

/// Gives the result of `use` on the plain form of the key password, which may be null.
template <class Use>
VQSRV_RC WithKeyPassword(const VQSRV_CREDENTIALS& input, Use use)
{
    if (input.bKeyPasswordEncoded == 0 || text::IsNullOrEmpty(input.pszKeyPassword))
        return use(input.pszKeyPassword);
    const secret::CredentialText plain(DecodeCredentialData(input.pszKeyPassword));
    return plain ? use(plain.get()) : VQSRV_RC_IncorrectPassword;
}

VQSRV_RC ImportFirstSource(const VQSRV_CREDENTIALS& input, PublicKeyContext& context)
{
    const auto importPfx = [&](Data pfx) {
        return WithKeyPassword(input, [&](const char* password) {
            return context->ImportPFX(pfx.data(), pfx.size(), password, Encoding::DER);
        });
    };
    const auto importCertificate = [&](Data certificate) {
        return context->ImportCertificate(certificate.data(), certificate.size(), Encoding::Detect);
    };
    const auto importKey = [&](Data key) {
        return WithKeyPassword(input, [&](const char* password) {
            return context->ImportPrivateKey(key.data(), key.size(), password, Encoding::Detect);
        });
    };

    if (input.pszCertificateName != nullptr)
        return context->ImportCertificateByName(input.pszCertificateName);
    if (input.pszPfxFile != nullptr)
        return WithFile(input.pszPfxFile, importPfx);
    if (const Data pfx = InMemory(input.pPfxData, input.cbPfxData); !pfx.empty())
        return importPfx(pfx);
    if (input.pszCertificateFile != nullptr && input.pszPrivateKeyFile != nullptr) {
        const VQSRV_RC result = WithFile(input.pszCertificateFile, importCertificate);
        return result == VQSRV_RC_Success ? WithFile(input.pszPrivateKeyFile, importKey) : result;
    }
    const Data certificate = InMemory(input.pCertificateData, input.cbCertificateData);
    const Data key = InMemory(input.pPrivateKeyData, input.cbPrivateKeyData);
    if (certificate.empty() || key.empty())
        return VQSRV_RC_InvalidParameter;
    const VQSRV_RC result = importCertificate(certificate);
    return result == VQSRV_RC_Success ? importKey(key) : result;
}

VQSRV_RC Fail(VQSRV_RC result, const char* reason)
{
    VQ_LOG(Error, "ProcessCredentials: %s\n", reason);
    return result;
}

void TraceType(const char* type)
{
    VQ_LOG(Info, "ProcessCredentials: CredentialType = %s\n", type);
}

VQSRV_RC Adopt(std::unique_ptr<PublicKeyContext> context, VQSRV_CREDENTIALS& loaded)
{
    loaded.CredentialType = PELL_CredentialType_PublicKey;
    loaded.pPublicKeyContext = context.release();
    return VQSRV_RC_Success;
}

VQSRV_RC LoadUserAndPassword(const VQSRV_CREDENTIALS& input, VQSRV_CREDENTIALS& loaded)
{
    TraceType("User name and password");
    if (input.pszUserName == nullptr)
        return Fail(VQSRV_RC_InvalidParameter, "Invalid parameter: pszUserName == NULL");
    if (input.pszPassword == nullptr)
        return Fail(VQSRV_RC_InvalidParameter, "Invalid parameter: pszPassword == NULL");

    secret::CredentialText user = record::Scrambled(input, input.pszUserName);
    loaded.pszPassword = record::Scrambled(input, input.pszPassword).release();
    loaded.pszUserName = user.release();
    loaded.CredentialType = PELL_CredentialType_ObscuredUserAndPassword;
    return VQSRV_RC_Success;
}

VQSRV_RC LoadCertificate(const VQSRV_CREDENTIALS& input, VQSRV_CREDENTIALS& loaded)
{
    TraceType("Certificate");
    auto context = std::make_unique<PublicKeyContext>();
    switch (const VQSRV_RC result = ImportFirstSource(input, *context)) {
    case VQSRV_RC_Success:
        return Adopt(std::move(context), loaded);
    case VQSRV_RC_InvalidParameter:
        return Fail(result, "Invalid certificate parameters");
    case VQSRV_RC_NotSupported:
        return Fail(result, "Unsupported certificate options");
    default:
        return Fail(VQSRV_RC_AccessDenied, "Failed to use certificate");
    }
}

VQSRV_RC LoadSmartCard(VQSRV_CREDENTIALS& loaded)
{
    TraceType("Smart Card");
    auto context = std::make_unique<PublicKeyContext>();
    switch (const VQSRV_RC result = (*context)->ImportCertificateUI()) {
    case VQSRV_RC_Success:
        return Adopt(std::move(context), loaded);
    case VQSRV_RC_NotSupported:
        return Fail(result, "Smart Card credentials aren't supported");
    case VQSRV_RC_Canceled:
        return Fail(result, "User cancel");
    default:
        return Fail(VQSRV_RC_AccessDenied, "Failed to use Smart Card credentials");
    }
}

VQSRV_RC BorrowPublicKey(const VQSRV_CREDENTIALS& input, VQSRV_CREDENTIALS& loaded)
{
    TraceType("Public Key");
    if (input.pPublicKeyContext == nullptr)
        return Fail(VQSRV_RC_InvalidParameter, "Invalid parameter: pPublicKeyContext == NULL");
    loaded.CredentialType = PELL_CredentialType_PublicKey;
    loaded.pPublicKeyContext = input.pPublicKeyContext;
    loaded.bNotOwned = 1;
    return VQSRV_RC_Success;
}

VQSRV_RC CopyToken(const VQSRV_CREDENTIALS& input, VQSRV_CREDENTIALS& loaded)
{
    TraceType("Session Token");
    if (input.cchToken > VQSRV_MaxTokenLength)
        return Fail(VQSRV_RC_InvalidParameter, "Token is too large");
    loaded = input;
    loaded.szToken[VQSRV_MaxTokenLength] = '\0';
    return VQSRV_RC_Success;
}

VQSRV_RC Load(const VQSRV_CREDENTIALS& input, VQSRV_CREDENTIALS& loaded)
{
    switch (const std::uint32_t type = input.CredentialType) {
    case PELL_CredentialType_Default:
    case PELL_CredentialType_None:
        TraceType(type == PELL_CredentialType_Default ? "Default" : "None");
        loaded.CredentialType = PELL_CredentialType_None;
        return VQSRV_RC_Success;
    case PELL_CredentialType_SystemService:
        loaded.CredentialType = type;
        return Fail(VQSRV_RC_NotSupported, "System Service credentials aren't supported");
    case PELL_CredentialType_Stored:
        loaded.CredentialType = type;
        return Fail(VQSRV_RC_NotSupported, "Stored credentials aren't supported");
    case PELL_CredentialType_UserAndPassword:
    case PELL_CredentialType_ObscuredUserAndPassword:
        return LoadUserAndPassword(input, loaded);
    case PELL_CredentialType_Certificate:
        return LoadCertificate(input, loaded);
    case PELL_CredentialType_SmartCard:
        return LoadSmartCard(loaded);
    case PELL_CredentialType_PublicKey:
        return BorrowPublicKey(input, loaded);
    case PELL_CredentialType_SessionToken:
        return CopyToken(input, loaded);
    default:
        VQ_LOG(Error, "ProcessCredentials: Invalid credential type (%d)\n", static_cast<int>(type));
        return VQSRV_RC_InvalidParameter;
    }
}

} // namespace

VQSRV_RC ProcessCredentials(const VQSRV_CREDENTIALS* input, VQSRV_CREDENTIALS* loaded)
{
    // Zeroing a record that is also the input would turn any credentials into "no login".
    if (loaded == nullptr || loaded == input)
        return VQSRV_RC_InvalidParameter;
    *loaded = {};
    const VQSRV_RC result = input != nullptr ? Load(*input, *loaded) : VQSRV_RC_InvalidParameter;
    if (result == VQSRV_RC_Success)
        VQ_LOG(Info, "ProcessCredentials: return VQSRV_RC_Success\n");
    return result;
}
