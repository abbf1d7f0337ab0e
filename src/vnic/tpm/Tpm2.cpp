#include "vnic/tpm/Tpm2.h"

#include "platform/Host.h"
#include "vnic/tpm/Logger.h"

#include <stdexcept>
#include <utility>

namespace TpmCpp {
namespace {

constexpr int MaxAttempts = 5;
constexpr std::chrono::milliseconds RetryPause{20};
constexpr std::size_t MaxLoggedError = 1022;

/// Whether the TPM did nothing, and wants the same command again.
bool AsksForRetry(TSS2_RC result)
{
    return result == TPM2_RC_RETRY || result == TPM2_RC_YIELDED || result == TPM2_RC_TESTING;
}

/// Whether the code comes from the TPM, or from a resource manager that answers in its place.
bool IsInTpmFormat(TSS2_RC result)
{
    const TSS2_RC layer = result & TSS2_RC_LAYER_MASK;
    return layer == TSS2_TPM_RC_LAYER || layer == TSS2_RESMGR_TPM_RC_LAYER;
}

/// Whether the command was answered, as opposed to failing on this side of the transport.
bool IsResponse(TSS2_RC result)
{
    return IsInTpmFormat(result) || (result & TSS2_RC_LAYER_MASK) == TSS2_RESMGR_RC_LAYER;
}

/// A code in format one also tells which handle, parameter or session is to blame. That is dropped.
TPM_RC ToResponseCode(TSS2_RC result)
{
    constexpr TSS2_RC FormatOneError = TPM2_RC_FMT1 | 0x3F;
    if (!IsInTpmFormat(result))
        return TPM_RC{result};
    return TPM_RC{result & ((result & TPM2_RC_FMT1) != 0 ? FormatOneError : ~TSS2_RC_LAYER_MASK)};
}

/// Fills one of the standard's sized buffers; false when the bytes do not fit.
template <class Sized>
bool Fill(Sized& sized, wire::ByteSpan bytes)
{
    if (bytes.size() > sizeof sized.buffer)
        return false;
    sized.size = static_cast<std::uint16_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), sized.buffer);
    return true;
}

/// Calls `send` with the authorisation for a handle.
template <class Send>
TSS2_RC WithPassword(const TPM_HANDLE& handle, Send send)
{
    TSS2L_SYS_AUTH_COMMAND sessions{};
    sessions.count = 1;
    TPMS_AUTH_COMMAND& password = sessions.auths[0];
    password.sessionHandle = TPM2_RH_PW;
    const secret::WipeAtExit wipe(password.hmac.buffer);
    return Fill(password.hmac, handle.authValue) ? send(&sessions) : TPM_RC_SIZE;
}

} // namespace

template <class Command>
void Tpm2::Dispatch(const char* name, Command command)
{
    const bool allowErrors = std::exchange(m_allowErrors, false);
    TSS2_SYS_CONTEXT* const context = m_device != nullptr ? m_device->Context() : nullptr;
    if (context == nullptr)
        throw std::runtime_error(std::string(name) + ": no TPM is connected");

    TSS2_RC result = command(context);
    for (int attempt = 1; attempt < MaxAttempts && AsksForRetry(result); ++attempt) {
        host::Sleep(attempt * RetryPause);
        result = command(context);
    }

    m_lastResponseCode = ToResponseCode(result);
    if (result == TSS2_RC_SUCCESS || (allowErrors && IsResponse(result)))
        return;
    const std::string error = std::string(name) + " failed: " + EnumToStr(TPM_RC{result});
    DebugInfoPrint(error);
    throw std::runtime_error(error);
}

Tpm2& Tpm2::AllowErrors() noexcept
{
    m_allowErrors = true;
    return *this;
}

secret::Bytes Tpm2::GetRandom(std::uint16_t count)
{
    TPM2B_DIGEST random{};
    const secret::WipeAtExit wipe(random.buffer);
    Dispatch("TPM2_GetRandom",
             [&](TSS2_SYS_CONTEXT* context) { return Tss2_Sys_GetRandom(context, nullptr, count, &random, nullptr); });
    return {random.buffer, random.buffer + random.size};
}

Tpm2::HashResult Tpm2::Hash(wire::ByteSpan data, TPM_ALG algorithm, const TPM_HANDLE& hierarchy)
{
    HashResult hash{};
    Dispatch("TPM2_Hash", [&](TSS2_SYS_CONTEXT* context) -> TSS2_RC {
        TPM2B_MAX_BUFFER buffer{};
        if (!Fill(buffer, data))
            return TPM_RC_SIZE;
        return Tss2_Sys_Hash(context, nullptr, &buffer, algorithm, hierarchy.value, &hash.digest, &hash.ticket,
                             nullptr);
    });
    return hash;
}

TPM2B_PUBLIC Tpm2::ReadPublic(const TPM_HANDLE& object)
{
    TPM2B_PUBLIC area{};
    Dispatch("TPM2_ReadPublic", [&](TSS2_SYS_CONTEXT* context) {
        return Tss2_Sys_ReadPublic(context, object.value, nullptr, &area, nullptr, nullptr, nullptr);
    });
    return area;
}

TPMT_SIGNATURE Tpm2::Sign(const TPM_HANDLE& key, const HashResult& hash, TPM_ALG scheme, TPM_ALG schemeHash)
{
    const TPMT_SIG_SCHEME how{.scheme = scheme, .details = {.any = {.hashAlg = schemeHash}}};
    TPMT_SIGNATURE signature{};
    Dispatch("TPM2_Sign", [&](TSS2_SYS_CONTEXT* context) {
        return WithPassword(key, [&](const TSS2L_SYS_AUTH_COMMAND* password) {
            return Tss2_Sys_Sign(context, key.value, password, &hash.digest, &how, &hash.ticket, &signature, nullptr);
        });
    });
    return signature;
}

void Tpm2::VerifySignature(const TPM_HANDLE& key, const TPM2B_DIGEST& digest, const TPMT_SIGNATURE& signature)
{
    Dispatch("TPM2_VerifySignature", [&](TSS2_SYS_CONTEXT* context) {
        return Tss2_Sys_VerifySignature(context, key.value, nullptr, &digest, &signature, nullptr, nullptr);
    });
}

Tpm2::CapabilityResult Tpm2::GetCapability(TPM_CAP capability, std::uint32_t property, std::uint32_t count)
{
    CapabilityResult answer{};
    Dispatch("TPM2_GetCapability", [&](TSS2_SYS_CONTEXT* context) {
        return Tss2_Sys_GetCapability(context, nullptr, capability, property, count, &answer.moreData, &answer.data,
                                      nullptr);
    });
    return answer;
}

void Tpm2::FlushContext(const TPM_HANDLE& object)
{
    Dispatch("TPM2_FlushContext",
             [&](TSS2_SYS_CONTEXT* context) { return Tss2_Sys_FlushContext(context, object.value); });
}

void Tpm2::DictionaryAttackLockReset(const TPM_HANDLE& lockout)
{
    Dispatch("TPM2_DictionaryAttackLockReset", [&](TSS2_SYS_CONTEXT* context) {
        return WithPassword(lockout, [&](const TSS2L_SYS_AUTH_COMMAND* password) {
            return Tss2_Sys_DictionaryAttackLockReset(context, lockout.value, password, nullptr);
        });
    });
}

void Tpm2::DebugInfoPrint(const std::string& message)
{
    if (message.size() > MaxLoggedError)
        return;
    vqstl::CStrW wide;
    wide = message.c_str();
    Logger::getInstance().TPMLogMessage(DBGLevel::Debug, "Tpm2::DebugInfoPrint",
                                        L"************** -- TPM Exception: %ls", wide.c_str());
}

} // namespace TpmCpp
