#include "foundation/credentials/Record.h"

#include <redozuzo/foundation/Obscure.h>
#include <redozuzo/foundation/Util.h>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

#include <array>
#include <cstddef>

// Callers in other languages lay the record out by these numbers.
static_assert(sizeof(VQSRV_CREDENTIALS) == 128);
static_assert(offsetof(VQSRV_CREDENTIALS, cchToken) == 4 && offsetof(VQSRV_CREDENTIALS, szToken) == 8);
static_assert(offsetof(VQSRV_CREDENTIALS, pszPassword) == 16 && offsetof(VQSRV_CREDENTIALS, bNotOwned) == 16);
static_assert(offsetof(VQSRV_CREDENTIALS, bKeyPasswordEncoded) == 48 && offsetof(VQSRV_CREDENTIALS, pPfxData) == 56);
static_assert(offsetof(VQSRV_CREDENTIALS, cbPrivateKeyData) == 96);

namespace record {
namespace {

void Release(const char* text)
{
    FreeCredentialDataBuffer(const_cast<char*>(text));
}

/// In the order of CertificateText.
std::array<const char**, 5> CertificateTexts(VQSRV_CREDENTIALS& credentials)
{
    return {&credentials.pszCertificateName, &credentials.pszPfxFile, &credentials.pszCertificateFile,
            &credentials.pszPrivateKeyFile, &credentials.pszKeyPassword};
}

/// A mark is a piece of the copy's address, never 0. Unlike a flag, it stops matching when a caller puts a text of
/// its own in the copy's place.
std::uint32_t MarkOf(const char* text)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text)) | 0x80000000U;
}

void ReleaseIfMarked(VQSRV_CREDENTIALS& credentials, std::size_t index)
{
    const char* const text = *CertificateTexts(credentials)[index];
    if (credentials.parserMarks[index] == MarkOf(text))
        Release(text);
}

void ReleaseContents(VQSRV_CREDENTIALS& credentials)
{
    if (IsUserAndPassword(credentials.CredentialType)) {
        Release(credentials.pszUserName);
        Release(credentials.pszPassword);
    } else if (credentials.CredentialType == PELL_CredentialType_Certificate) {
        for (std::size_t index = 0; index < std::size(credentials.parserMarks); ++index)
            ReleaseIfMarked(credentials, index);
    } else if (credentials.CredentialType == PELL_CredentialType_PublicKey && credentials.bNotOwned == 0) {
        delete credentials.pPublicKeyContext;
    }
}

} // namespace

secret::CredentialText Scrambled(const VQSRV_CREDENTIALS& credentials, const char* member)
{
    const bool plain = credentials.CredentialType == PELL_CredentialType_UserAndPassword;
    return secret::CredentialText(plain ? EncodeCredentialData(member) : ustrdup(member));
}

void SetText(const char*& member, const char* text)
{
    const char* const copy = ustrdup(text);
    Release(member);
    member = copy;
}

void SetText(VQSRV_CREDENTIALS& credentials, CertificateText which, const char* text)
{
    const auto index = static_cast<std::size_t>(which);
    const char* const copy = ustrdup(text);
    ReleaseIfMarked(credentials, index);
    *CertificateTexts(credentials)[index] = copy;
    credentials.parserMarks[index] = MarkOf(copy);
}

} // namespace record

void FreeLoadedCredentials(VQSRV_CREDENTIALS* credentials)
{
    if (credentials == nullptr)
        return;
    record::ReleaseContents(*credentials);
    SecureZeroMemory(credentials, sizeof *credentials);
}
