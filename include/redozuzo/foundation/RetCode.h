// The return codes of everything but the channel API, which has its own PELLERR_* codes.
#pragma once

#include <redozuzo/foundation/Api.h>

REDOZUZO_BEGIN_C

/// 0 for success, else one of the negative VQSRV_RC_* values.
typedef int VQSRV_RC;

enum {
    VQSRV_RC_Success = 0,
    VQSRV_RC_GeneralFailure = -1,
    VQSRV_RC_InvalidParameter = -2,
    VQSRV_RC_InvalidDataFormat = -3,
    VQSRV_RC_NotSupported = -4,
    VQSRV_RC_DriverNotInstalled = -5,
    VQSRV_RC_InvalidServerName = -6,
    VQSRV_RC_CantConnect = -7,
    VQSRV_RC_AccessDenied = -8,
    VQSRV_RC_MustUseCertificate = -9,
    VQSRV_RC_MustUseSmartCard = -10,
    VQSRV_RC_NotConnected = -11,
    VQSRV_RC_HttpErrorStatus = -12,
    VQSRV_RC_IOError = -13,
    VQSRV_RC_MissingParameter = -14,
    VQSRV_RC_ConflictingOptions = -15,
    VQSRV_RC_InvalidData = -16,
    VQSRV_RC_InvalidSize = -17,
    VQSRV_RC_BufferTooSmall = -18,
    VQSRV_RC_InvalidAlgorithm = -19,
    VQSRV_RC_InvalidOperation = -20,
    VQSRV_RC_IncorrectGCMTag = -21,
    VQSRV_RC_IncorrectSignature = -22,
    VQSRV_RC_IncorrectPassword = -23,
    VQSRV_RC_KeyMismatch = -24,
    VQSRV_RC_SelfSignedCertificate = -25,
    VQSRV_RC_DefaultCertificate = -26,
    VQSRV_RC_InvalidCertificateChain = -27,
    VQSRV_RC_CertificateExpired = -28,
    VQSRV_RC_CertificateRevoked = -29,
    VQSRV_RC_Timeout = -30,
    VQSRV_RC_Canceled = -31,
    VQSRV_RC_PrivateKeyUnavailable = -32,
    VQSRV_RC_NotFound = -33,
    VQSRV_RC_EndOfFile = -34,
    VQSRV_RC_ExceptionCaught = -35,
    VQSRV_RC_EncryptDecryptFailed = -36,
    VQSRV_RC_AppIdNotFoundInBlob = -37,
    VQSRV_RC_NVDefineFailed = -38,
    VQSRV_RC_NVWriteFailed = -39,
    VQSRV_RC_GetCapabilityFailed = -40,
    VQSRV_RC_CastFailed = -41,
    VQSRV_RC_ParseBlobError = -42,
    VQSRV_RC_NoFreeNVSlot = -43,
    VQSRV_RC_IAKReadPublicFailed = -44,
    VQSRV_RC_SignFailed = -45,
    VQSRV_RC_EncodeToBase64Failed = -46,
    VQSRV_RC_NoFreeSlotInBlob = -47,
    VQSRV_RC_NVReadFailed = -48,
    VQSRV_RC_HashFailed = -49,
    VQSRV_RC_VNICConnectFailure = -50,
    VQSRV_RC_InitBlobCreationFailed = -51,
    VQSRV_RC_ConnectTPMFailed = -52,
    VQSRV_RC_AppIdPresentInTPM = -53,
    VQSRV_RC_AppIdPresentInZarn = -54,
    VQSRV_RC_AppIdAlreadyRegistered = -55,
    VQSRV_RC_InvalidVitalFilePath = -56,
    VQSRV_RC_VitalFileReadFailed = -57,
    VQSRV_RC_VitalFileWriteFailed = -58,
    VQSRV_RC_VitalFileOpenFailed = -59,
    VQSRV_RC_InsufficientPrivileges = -60,
    VQSRV_RC_DKLWriteRateLimit = -61,
    VQSRV_RC_InactiveAppAccount = -62,
};

/// The code's English message, a constant; "UNKNOWN" for any other value. Safe from any thread.
REDOZUZO_API const char* VQSRV_GetMessage(VQSRV_RC code);

REDOZUZO_END_C
