// The texts of a credentials record, and who owns them.
#pragma once

#include "foundation/CredentialText.h"

#include <redozuzo/foundation/Credentials.h>

#include <cstdint>

namespace record {

constexpr bool IsUserAndPassword(std::uint32_t type)
{
    return type == PELL_CredentialType_UserAndPassword || type == PELL_CredentialType_ObscuredUserAndPassword;
}

/// A record that borrows a plain user name and password.
inline VQSRV_CREDENTIALS UserAndPassword(const char* user, const char* password)
{
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_UserAndPassword;
    credentials.pszUserName = user;
    credentials.pszPassword = password;
    return credentials;
}

/// A scrambled copy of the record's user name or password. An empty plain text has none.
secret::CredentialText Scrambled(const VQSRV_CREDENTIALS& credentials, const char* member);

/// Replaces a user name or password, which the record owns, with a copy of the text.
void SetText(const char*& member, const char* text);

/// The texts of a certificate record.
enum class CertificateText { Name, PfxFile, CertificateFile, PrivateKeyFile, KeyPassword };

/// Replaces one of them with a copy of the text, and marks the copy as the record's own.
void SetText(VQSRV_CREDENTIALS& credentials, CertificateText which, const char* text);

} // namespace record
