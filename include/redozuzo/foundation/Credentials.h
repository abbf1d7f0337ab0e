// How a caller tells the library who it is towards the management processor.
//
// A record is filled by hand, from the command line or from a file. ProcessCredentials turns it into a loaded record,
// the form that logins use. A record is used by one thread at a time. A null argument gives
// VQSRV_RC_InvalidParameter, and std::bad_alloc is thrown when memory runs out.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>

#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
namespace vqsrv::crypto {
class PublicKeyContext;
} // namespace vqsrv::crypto
typedef vqsrv::crypto::PublicKeyContext VQSRV_PUBLIC_KEY_CONTEXT;
#else
typedef struct VQSRV_PUBLIC_KEY_CONTEXT VQSRV_PUBLIC_KEY_CONTEXT;
#endif

REDOZUZO_BEGIN_C

enum {
    PELL_CredentialType_Default = 0,                 ///< nothing was said
    PELL_CredentialType_None = 1,                    ///< no login
    PELL_CredentialType_SystemService = 2,           ///< not supported on this platform
    PELL_CredentialType_Stored = 3,                  ///< not supported on this platform
    PELL_CredentialType_UserAndPassword = 4,         ///< both as plain texts
    PELL_CredentialType_ObscuredUserAndPassword = 5, ///< both scrambled by EncodeCredentialData
    PELL_CredentialType_Certificate = 6,             ///< where to find a certificate and its key
    PELL_CredentialType_SmartCard = 7,               ///< not supported on this platform
    PELL_CredentialType_PublicKey = 8,               ///< a loaded certificate and its key
    PELL_CredentialType_SessionToken = 9,            ///< the token of an existing session
};

enum { VQSRV_MaxTokenLength = 96 };

/// 128 bytes, of which CredentialType selects the members that count. C callers start from a zeroed record.
typedef struct VQSRV_CREDENTIALS {
    uint32_t CredentialType;
    uint32_t cchToken; ///< SessionToken: the length of szToken

    __extension__ union {
        /// UserAndPassword and ObscuredUserAndPassword
        struct {
            const char* pszUserName;
            const char* pszPassword;
        };

        /// Certificate. The first source present is used: the name, a PKCS #12 file, PKCS #12 data, a certificate
        /// file with a key file, or certificate data with key data.
        struct {
            const char* pszCertificateName;
            const char* pszPfxFile;
            const char* pszCertificateFile;
            const char* pszPrivateKeyFile;
            const char* pszKeyPassword;
            uint32_t bKeyPasswordEncoded; ///< 1 when the key password is scrambled
            const void* pPfxData;
            uint64_t cbPfxData;
            const void* pCertificateData;
            uint64_t cbCertificateData;
            const void* pPrivateKeyData;
            uint64_t cbPrivateKeyData;
            uint32_t parserMarks[5]; ///< the library's own note of which texts it allocated
        };

        /// PublicKey
        struct {
            VQSRV_PUBLIC_KEY_CONTEXT* pPublicKeyContext;
            uint32_t bNotOwned; ///< 1 when the context is someone else's, and is not deleted with the record
        };

        /// SessionToken
        char szToken[VQSRV_MaxTokenLength + 1];

        uint8_t reserved[120];
    };

#ifdef __cplusplus
    VQSRV_CREDENTIALS() noexcept
    {
        memset(static_cast<void*>(this), 0, sizeof *this);
    }
#endif
} VQSRV_CREDENTIALS;

/// Flags for ParseCredentialsOnCmdLine. Each leaves switches to a program that has its own use for their names.
enum {
    VQSRV_IgnoreSwitch_SingleDash = 0x0001, ///< every argument that begins with only one dash
    VQSRV_IgnoreSwitch_UAndP = 0x0002,
    VQSRV_IgnoreSwitch_User = 0x0004,
    VQSRV_IgnoreSwitch_Pw = 0x0008,
    VQSRV_IgnoreSwitch_Cert = 0x0010, ///< CERT and CERTFILE
    VQSRV_IgnoreSwitch_Key = 0x0020,
    VQSRV_IgnoreSwitch_Pfx = 0x0040,
    VQSRV_IgnoreSwitch_Nc = 0x0080,
    VQSRV_IgnoreSwitch_Kp = 0x0100,
    VQSRV_IgnoreSwitch_Cac = 0x0200,
    VQSRV_IgnoreSwitch_St = 0x0400,
    VQSRV_IgnoreSwitch_C = 0x0800,
    VQSRV_IgnoreSwitch_Enc = 0x1000,
    VQSRV_IgnoreSwitch_NoSec = 0x2000,
};

/// Zeroes the record and fills it from these switches, written with one or two dashes and in any letter case:
///
///   U, USER, ZARNUSER, BMCUSER name           P, PW, ZARNPW, BMCPW password
///   CERT, CERTFILE, ZARNCERT, BMCCERT path    KEY, ZARNKEY, BMCKEY path
///   PFX, ZARNPFX, BMCPFX path                 KP, ZARNKP, BMCKP key-password
///   NC, NAMEDCERT name                        CAC, SMARTCARD
///   ST, AUTHTOKEN, SESSIONTOKEN token         C, CREDFILE, ZARNCRED, BMCCRED path
///   CREDFMT, ZARNCREDFMT, BMCCREDFMT plain|encoded, or ENC: whether names and passwords are given scrambled
///   NOSEC: no login
///
/// User names, passwords and tokens are overwritten with "X" where they stand, so that they leave the process list.
/// On success *argc and *argv become a new, null-terminated vector of the other arguments, to be released with ufree.
/// They stay as they are after a failure: MissingParameter, ConflictingOptions, InvalidParameter or the result of
/// LoadCredentialsFromFile. Either way the caller ends the record with FreeLoadedCredentials.
REDOZUZO_API VQSRV_RC ParseCredentialsOnCmdLine(VQSRV_CREDENTIALS* credentials, int* argc, char*** argv,
                                                uint32_t flags);

/// Overwrites `loaded`, another record than `input`, with its loaded form, to be ended with FreeLoadedCredentials:
/// Default becomes None, a user name and password are scrambled, and a certificate is read into a PublicKey record.
/// Only the context of a PublicKey input is borrowed and must outlive the result; all else is copied.
///
/// Gives InvalidParameter for an incomplete record, NotSupported for what this platform lacks, and AccessDenied for a
/// certificate or key that cannot be used. After a failure `loaded` owns nothing.
REDOZUZO_API VQSRV_RC ProcessCredentials(const VQSRV_CREDENTIALS* input, VQSRV_CREDENTIALS* loaded);

/// Frees the record, which must be zeroed or the library's own work, and fills it with a file's user name and password.
/// A file that cannot be read gives GeneralFailure and leaves the record as it was; one that lacks either text gives
/// InvalidData and leaves it zeroed.
REDOZUZO_API VQSRV_RC LoadCredentialsFromFile(VQSRV_CREDENTIALS* credentials, const char* path);

/// Writes a user name and password, scrambled, to a file that only its owner can read. Any other record gives
/// InvalidData, and a file that cannot be written GeneralFailure.
REDOZUZO_API VQSRV_RC SaveCredentialsToFile(const VQSRV_CREDENTIALS* credentials, const char* path);

/// Wipes and releases what a parsed, read or loaded record owns, and zeroes it. A user name and password are always
/// taken to be heap texts of the record; of a certificate record's texts, only those that the parser put there are.
REDOZUZO_API void FreeLoadedCredentials(VQSRV_CREDENTIALS* credentials);

REDOZUZO_END_C
