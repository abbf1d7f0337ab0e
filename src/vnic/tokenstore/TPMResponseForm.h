// The records through which the token store's engine takes a request's inputs and gives its outputs. A form serves
// one request. A kind's Reset clears the kind's own fields, and leaves the id and the result alone.
#pragma once

#include "foundation/Secret.h"
#include "vnic/tokenstore/AppTokenFixedBlob.h"
#include "vnic/tpm/Types.h"

#include <redozuzo/foundation/RetCode.h>

namespace Zarn::VNIC {

struct TPMResponseForm {
    virtual ~TPMResponseForm() = default;
    void Reset() noexcept;

    vqstl::CStrA hostAppId;
    VQSRV_RC result = VQSRV_RC_GeneralFailure; ///< until the engine says otherwise
};

struct SaveAppTokenRespForm : TPMResponseForm {
    void Reset() noexcept;

    secret::Bytes salt;
    secret::Bytes appToken;
};

struct RetrieveAppTokenRespForm : TPMResponseForm {
    void Reset() noexcept;

    secret::Bytes salt;
    bool found = false;     ///< out
    secret::Bytes appToken; ///< out
};

struct RemoveAppTokenRespForm : TPMResponseForm {
    void Reset() noexcept {}
};

struct SignResponseForm : TPMResponseForm {
    void Reset() noexcept;

    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> signature;        ///< out
    std::vector<std::uint8_t> encodedSignature; ///< out: Base64 in lines of 64 characters
    bool iakPresent = false;                    ///< out: whether the TPM has its attestation key
};

struct EncryptDecryptResponseForm : TPMResponseForm {
    void Reset() noexcept;

    secret::Bytes storedKey;
    secret::Bytes salt;
    secret::Bytes iv;
    secret::Bytes data;
    bool encrypt = false;
    secret::Bytes output; ///< out
};

/// For an engine that keeps the image in the TPM's non-volatile storage.
struct FetchBlobRespForm : TPMResponseForm {
    void Reset() noexcept { found = false; }

    TpmCpp::TPM_HANDLE nvHandle;
    secret::Bytes blob = secret::Bytes(AppTokenFixedBlob::Size);
    bool found = false;
};

} // namespace Zarn::VNIC
