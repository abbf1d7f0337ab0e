// The engine's token cipher and signing.

#include "vnic/tokenstore/TPMUtility.h"

#include "foundation/Owned.h"
#include "vnic/Operation.h"
#include "vnic/tpm/Crypto.h"

#include <redozuzo/foundation/Base64.h>
#include <redozuzo/foundation/SMBIOS.hpp>
#include <redozuzo/vnic/TPMStringUtil.hpp>

using namespace TpmCpp;

namespace Zarn::VNIC {
namespace {

/// Where a server's maker leaves the initial attestation key.
constexpr std::uint32_t SystemIakHandle = 0x81010002;

/// The UUID ties a token file to its server.
secret::Bytes DeriveCipherKey(const secret::Bytes& storedKey, const secret::Bytes& salt)
{
    vqstl::CStrA uuid;
    TPMStringUtil::ConvertGUIDToCStrA(vqsrv::SMBios.GetSystemUUID(), uuid);

    secret::Bytes material = storedKey;
    material.insert(material.end(), uuid.begin(), uuid.end());
    material.insert(material.end(), salt.begin(), salt.end());
    return Crypto::Hash(TPM_ALG_SHA256, material);
}

VQSRV_RC DeliverSignature(const Operation& op, const TPMT_SIGNATURE& signature, SignResponseForm& form)
{
    if (signature.sigAlg != TPM_ALG_RSASSA)
        return op.Fail("TPM_CastFailed", VQSRV_RC_CastFailed);

    const TPM2B_PUBLIC_KEY_RSA& value = signature.signature.rsassa.sig;
    form.signature.assign(value.buffer, value.buffer + value.size);
    if (!TPMUtility::EncodeToBase64(form.hostAppId, form.signature, form.encodedSignature))
        return op.Fail("TPM_EncodeToBase64Failed", VQSRV_RC_EncodeToBase64Failed);
    return op.Succeed();
}

} // namespace

void TPMUtility::EncryptDecrypt(EncryptDecryptResponseForm& form)
{
    const Operation op(form.hostAppId, TPM_UTILITY, "EncryptDecrypt");
    form.result = op.Guard([&] {
        const secret::Bytes key = DeriveCipherKey(form.storedKey, form.salt);
        form.output = Crypto::CFBXcrypt(form.encrypt, TPM_ALG_AES, key, form.iv, form.data);
        return op.Succeed();
    });
}

void TPMUtility::Sign(SignResponseForm& form) noexcept
{
    const Operation op(form.hostAppId, TPM_UTILITY, "Sign");
    GuardConnection(op, form, [&] {
        if (!ConnectTPM(form.hostAppId))
            return op.Fail("Connect TPM Failed", VQSRV_RC_ConnectTPMFailed);
        return SignAndDisconnect(op, form);
    });
}

VQSRV_RC TPMUtility::SignAndDisconnect(const Operation& op, SignResponseForm& form)
{
    const auto giveUp = [&](const char* message, VQSRV_RC code) {
        DisconnectTPM(form.hostAppId);
        op.Error("%s TPM::RC:%s", message, LastResponseName().c_str());
        return code;
    };

    const Tpm2::HashResult hash = m_tpm.AllowErrors().Hash(form.data, TPM_ALG_SHA256, {TPM_RH_OWNER});
    if (LastCommandFailed())
        return giveUp("TPM_HashFailed", VQSRV_RC_HashFailed);

    const TPM_HANDLE key{SystemIakHandle};
    m_tpm.AllowErrors().ReadPublic(key);
    if (LastCommandFailed()) {
        const VQSRV_RC failure = giveUp("TPM_SIAKReadPublicFailed", VQSRV_RC_IAKReadPublicFailed);
        if (m_tpm.LastResponseCode() != TPM_RC_HANDLE)
            return failure;
        form.iakPresent = false;
        return op.Succeed();
    }
    form.iakPresent = true;

    const TPMT_SIGNATURE signature = m_tpm.AllowErrors().Sign(key, hash, TPM_ALG_RSASSA, TPM_ALG_SHA256);
    if (LastCommandFailed())
        return giveUp("TPM_SignFailed", VQSRV_RC_SignFailed);

    m_tpm.AllowErrors().VerifySignature(key, hash.digest, signature);
    DisconnectTPM(form.hostAppId);
    if (LastCommandFailed())
        return op.Fail("TPM VerifySignature API failed", VQSRV_RC_GeneralFailure);
    return DeliverSignature(op, signature, form);
}

bool TPMUtility::EncodeToBase64(const vqstl::CStrA& hostAppId, wire::ByteSpan bytes, std::vector<std::uint8_t>& text)
{
    const Operation op(hostAppId, TPM_UTILITY, "EncodeToBase64");
    text.clear();
    const VQSRV_RC result = op.Guard([&] {
        const owned::Heap<char> encoded(Base64Encode(bytes.data(), bytes.size(), nullptr));
        text = TPMStringUtil::CStrAToVector(text::OrEmpty(encoded.get()));
        TPMStringUtil::InsertNewLineAfterEvery64Chars(text);
        return VQSRV_RC_Success;
    });
    return result == VQSRV_RC_Success;
}

} // namespace Zarn::VNIC
