// The derivation by which an application's token rotates.

#include <redozuzo/redfish/Client.hpp>

#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/Wire.h"
#include "foundation/crypto/OpenSSL.h"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace redfish {
namespace {

constexpr std::array Modes{"counter", "feedback", "double-pipeline"};
constexpr std::array Macs{"HMAC", "CMAC", "KMAC128", "KMAC256"};

/// A token is these bytes as hexadecimal digits.
using TokenBytes = std::array<std::uint8_t, 16>;
using Iv = std::array<std::uint8_t, SHA384_DIGEST_LENGTH>;

struct Derivation {
    const char* digest;
    const char* mode;
    const char* mac;
    wire::ByteSpan key;
    wire::ByteSpan label;
    wire::ByteSpan context;
    wire::ByteSpan iv;
};

wire::ByteSpan OrEmpty(const std::uint8_t* bytes, std::size_t length)
{
    return {bytes, bytes != nullptr ? length : 0};
}

bool IsOneOf(std::string_view name, std::span<const char* const> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsSupported(const Derivation& derivation)
{
    if (!IsOneOf(derivation.mode, Modes)) {
        VQ_LOG(Error, "Unsupported KBKDF mode: %s. Supported modes: %s, %s, %s.\n", derivation.mode, Modes[0], Modes[1],
               Modes[2]);
        return false;
    }
    if (!IsOneOf(derivation.mac, Macs)) {
        VQ_LOG(Error, "Unsupported MAC algorithm: %s. Supported MACs: %s, %s, %s, %s.\n", derivation.mac, Macs[0],
               Macs[1], Macs[2], Macs[3]);
        return false;
    }
    return true;
}

/// OpenSSL only reads the values, but has one parameter type for both directions.
std::array<OSSL_PARAM, 8> Parameters(const Derivation& derivation)
{
    std::array<OSSL_PARAM, 8> parameters{}; // a zeroed entry ends the list
    auto* next = parameters.begin();
    const auto addText = [&](const char* name, const char* value) {
        *next++ = OSSL_PARAM_construct_utf8_string(name, const_cast<char*>(value), 0);
    };
    const auto addBytes = [&](const char* name, wire::ByteSpan value) {
        if (!value.empty())
            *next++ = OSSL_PARAM_construct_octet_string(name, const_cast<std::uint8_t*>(value.data()), value.size());
    };

    addText(OSSL_KDF_PARAM_MODE, derivation.mode);
    addText(OSSL_KDF_PARAM_MAC, derivation.mac);
    addText(OSSL_KDF_PARAM_DIGEST, derivation.digest);
    addBytes(OSSL_KDF_PARAM_KEY, derivation.key);
    addBytes(OSSL_KDF_PARAM_SALT, derivation.label);
    addBytes(OSSL_KDF_PARAM_INFO, derivation.context);
    addBytes(OSSL_KDF_PARAM_SEED, derivation.iv);
    return parameters;
}

bool Failed(const char* message)
{
    VQ_LOG(Error, "%s\n", message);
    return false;
}

bool Derive(const Derivation& derivation, std::span<std::uint8_t> out)
{
    const owned::Ptr<EVP_KDF, EVP_KDF_free> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_KBKDF, nullptr));
    if (!kdf)
        return Failed("Failed to fetch KBKDF EVP_KDF_fetch.");
    const owned::Ptr<EVP_KDF_CTX, EVP_KDF_CTX_free> context(EVP_KDF_CTX_new(kdf.get()));
    if (!context)
        return Failed("Failed to create KDF context.");

    if (EVP_KDF_derive(context.get(), out.data(), out.size(), Parameters(derivation).data()) <= 0) {
        VQ_LOG(Error, "EVP_KDF_derive failed with mode=%s, mac=%s, digest=%s\n", derivation.mode, derivation.mac,
               derivation.digest);
        return false;
    }
    VQ_LOG(Error, "KBKDF derivation successful with mode = %s, mac = %s, digest = %s\n", derivation.mode,
           derivation.mac, derivation.digest);
    return true;
}

/// What a wrong salt makes of a stored token fails here, before anything is sent.
bool ParseToken(std::string_view digits, TokenBytes& bytes)
{
    if (digits.size() != 2 * bytes.size() || !std::all_of(digits.begin(), digits.end(), text::IsHexDigit))
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        std::from_chars(digits.data() + 2 * i, digits.data() + 2 * i + 2, bytes[i], 16);
    return true;
}

void FormatToken(const TokenBytes& bytes, vqstl::CStrA& out)
{
    constexpr std::string_view Digits = "0123456789abcdef";

    secret::Wipe(out);
    out.resize(2 * bytes.size());
    char* next = out.writable();
    for (const std::uint8_t byte : bytes) {
        *next++ = Digits[byte >> 4];
        *next++ = Digits[byte & 0xF];
    }
}

bool MakeIv(const TokenBytes& key, Iv& iv)
{
    const openssl::DigestContext context(EVP_MD_CTX_new());
    if (!context)
        return Failed("Failed to create EVP_MD_CTX.");
    const owned::Ptr<EVP_MD, EVP_MD_free> sha384(EVP_MD_fetch(nullptr, "SHA384", nullptr));
    if (!sha384)
        return Failed("Failed to fetch SHA384 digest.");
    if (EVP_DigestInit_ex(context.get(), sha384.get(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), key.data(), key.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), iv.data(), nullptr) != 1)
        return Failed("DigestInit,DigestUpdate,DigestFinal failed.");
    return true;
}

} // namespace

VQSRV_RC Client::KeyBasedKeyDeriveGeneric(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* salt,
                                          std::size_t saltLength, const std::uint8_t* info, std::size_t infoLength,
                                          const std::uint8_t* seed, std::size_t seedLength, std::uint8_t* out,
                                          std::size_t outLength, const char* digest, const char* mode, const char* mac)
{
    if (key == nullptr || out == nullptr || outLength == 0 || digest == nullptr || mode == nullptr || mac == nullptr) {
        VQ_LOG(Error, "Invalid input parameters - key, out, alg, mode, or mac is NULL.\n");
        return Finish(VQSRV_RC_InvalidParameter);
    }

    const Derivation derivation{.digest = digest,
                                .mode = mode,
                                .mac = mac,
                                .key = {key, keyLength},
                                .label = OrEmpty(salt, saltLength),
                                .context = OrEmpty(info, infoLength),
                                .iv = OrEmpty(seed, seedLength)};
    const bool derived = IsSupported(derivation) && Derive(derivation, {out, outLength});
    return Finish(derived ? VQSRV_RC_Success : VQSRV_RC_GeneralFailure);
}

VQSRV_RC Client::KeyBasedKeyDeriveAppToken(const std::uint8_t* token, std::size_t tokenLength,
                                           const std::uint8_t* label, std::size_t labelLength,
                                           const std::uint8_t* context, std::size_t contextLength, vqstl::CStrA& out)
{
    TokenBytes key{};
    Iv iv{};
    TokenBytes derived{};
    const secret::WipeAtExit wipeKey(key);
    const secret::WipeAtExit wipeIv(iv);
    const secret::WipeAtExit wipeDerived(derived);

    if (label == nullptr || context == nullptr || !ParseToken(wire::AsText(OrEmpty(token, tokenLength)), key)) {
        VQ_LOG(Error, "Invalid parameters %s.\n", vqstl::CStrA(wire::AsText(OrEmpty(label, labelLength))).c_str());
        return Finish(VQSRV_RC_InvalidParameter);
    }
    if (!MakeIv(key, iv))
        return Finish(VQSRV_RC_GeneralFailure);
    if (const VQSRV_RC rc =
            KeyBasedKeyDeriveGeneric(key.data(), key.size(), label, labelLength, context, contextLength, iv.data(),
                                     iv.size(), derived.data(), derived.size(), "SHA384", "feedback", "HMAC");
        rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "KeyBasedKeyDeriveGeneric failed.\n");
        return rc;
    }
    FormatToken(derived, out);
    return Finish(VQSRV_RC_Success);
}

} // namespace redfish
