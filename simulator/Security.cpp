#include "simulator/Security.h"

#include <redozuzo/Settings.h>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <utility>

namespace sim {
namespace {

constexpr std::size_t SessionIdSize = 32;

/// Status, ping and the two packets of the key agreement always travel in the clear, as do other services.
bool IsProtected(const Packet& packet)
{
    const unsigned command = packet.Command() & 0x7FFFU;
    return packet.Service() == 0 && command != 0x0002 && command != 0x0FFF && command != Security::CertificateCommand &&
           command != Security::KeyAgreementCommand;
}

Bytes PointOf(const Key& key)
{
    Bytes point(256);
    std::size_t size = 0;
    Require(EVP_PKEY_get_octet_string_param(key.Get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(), &size) == 1,
            "exporting a point");
    point.resize(size);
    return point;
}

std::optional<Bytes> SharedSecret(const Key& ours, const Bytes& point)
{
    const auto theirs = Own(EVP_PKEY_new(), EVP_PKEY_free);
    const auto context = Own(EVP_PKEY_CTX_new(ours.Get(), nullptr), EVP_PKEY_CTX_free);
    Bytes secret(48);
    std::size_t size = secret.size();
    const bool computed = EVP_PKEY_copy_parameters(theirs.get(), ours.Get()) == 1 &&
                          EVP_PKEY_set1_encoded_public_key(theirs.get(), point.data(), point.size()) == 1 &&
                          EVP_PKEY_derive_init(context.get()) == 1 &&
                          EVP_PKEY_derive_set_peer_ex(context.get(), theirs.get(), 0) == 1 &&
                          EVP_PKEY_derive(context.get(), secret.data(), &size) == 1;
    ERR_clear_error();
    return computed ? std::optional(secret) : std::nullopt;
}

Bytes SessionKey(const Bytes& secret)
{
    const Bytes hmacKey = Hash("SHA384", secret);
    const Bytes input =
        Packet().Put32(0, 1).Put(4, REDOZUZO_KDF_LABEL).Put(13, REDOZUZO_KDF_CONTEXT).Put32(27, 512).bytes;
    Bytes key(64);
    Require(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA512", nullptr, hmacKey.data(), hmacKey.size(), input.data(),
                      input.size(), key.data(), key.size(), nullptr) != nullptr,
            "deriving a key");
    key.resize(32);
    return key;
}

/// The payloads of a key agreement's request and response.
Bytes Transcript(const Packet& request, const Packet& response)
{
    return Packet().Put(0, request.Slice(8, 893)).Put(893, response.Slice(8, 20)).bytes;
}

} // namespace

Packet Security::HandleCertificate(const Packet& request, Link& link)
{
    if (request.bytes.size() != 10 || request.Flags() != 1 || request.U16(8) != 1)
        return request.Refusal(Packet::BadRequest);
    if (!certificate)
        certificate = Certificate::SelfSigned({.subject = "CN=Simulated Zarn", .issuer = REDOZUZO_DEFAULT_ISSUER});

    link = {.boot = m_boot, .offered = Key::Ec()};
    const Bytes der = certificate->Der();
    const Bytes point = offeredPoint.value_or(PointOf(*link.offered));
    const Bytes signature = certificate->GetKey().Sign("SHA512", point);

    Packet response = request.Reply(3602);
    response.Put16(12, der.size()).Put(14, der).Put16(3086, point.size()).Put(3088, point);
    return response.Put16(3344, signature.size()).Put(3346, signature);
}

Packet Security::HandleKeyAgreement(const Packet& request, Link& link)
{
    if (request.bytes.size() != 901 || request.Flags() != 1 || request.U8(900) != 1)
        return request.Refusal(Packet::BadRequest);
    const std::optional<Key> offered = std::exchange(link.offered, std::nullopt);
    const auto secret = offered ? SharedSecret(*offered, request.Slice(10, request.U16(8))) : std::nullopt;
    if (!secret)
        return request.Reply(28, Refused);

    const Bytes iv = firstIv.empty() ? RandomBytes(16) : firstIv;
    Packet response = request.Reply(28).Put(12, iv);
    lastKey = SessionKey(*secret);
    link.agreed = {Transcript(request, response), Cipher(lastKey, request.Slice(884, 12)), Cipher(lastKey, iv)};
    return response;
}

Packet Security::HandleLogin(const Packet& request, Link& link)
{
    if (!link.agreed || request.bytes.size() != 268 || request.U32(8) > 1)
        return request.Refusal(Packet::BadRequest);
    if (request.U32(8) == 1)
        return Logout(request, link);

    const std::string user = request.Text(12, 128);
    const auto privileges = m_sessions.CheckPassword(user, request.Text(140, 128));
    if (!privileges)
        return request.Reply(56, Refused);
    link.token = m_sessions.Open(user).token;
    return request.Reply(56).Put32(20, *privileges).Put(24, link.token);
}

Packet Security::Logout(const Packet& request, Link& link)
{
    const auto session = m_sessions.Find(std::exchange(link.token, ""));
    return request.Reply(56, session && m_sessions.Close(session->id) ? Ok : Refused);
}

Packet Security::HandleCertificateLogin(const Packet& request, Link& link)
{
    if (!link.agreed || request.bytes.size() != 3600)
        return request.Refusal(Packet::BadRequest);

    const Bytes der = request.Slice(536, request.U32(16));
    const auto client = m_sessions.IsEnrolled(der) ? Certificate::FromDer(der) : std::nullopt;
    if (!client || !client->GetKey().Verifies("SHA384", link.agreed->transcript, request.Slice(24, request.U32(20))))
        return request.Reply(44, Refused);
    link.token = m_sessions.Open("certificate").token;
    return request.Reply(44).Put(12, link.token);
}

std::optional<Packet> Security::Open(const Packet& wire, Link& link)
{
    if (link.boot != m_boot)
        link = {.boot = m_boot};
    const bool encrypted = (wire.Flags() & 1U) != 0;
    if (!IsProtected(wire) || (!encrypted && !link.agreed))
        return wire;

    std::optional<Packet> request = encrypted && link.agreed ? link.agreed->fromHost.Open(wire) : std::nullopt;
    if (request && request->bytes.size() >= 8 + SessionIdSize) {
        const std::size_t size = request->bytes.size() - SessionIdSize;
        if (request->Slice(size, SessionIdSize) == (link.token.empty() ? Bytes(SessionIdSize) : ToBytes(link.token)))
            return request->Resize(size);
    }
    ++rejected;
    return std::nullopt;
}

bool Security::Admits(const Packet& request, const Link& link) const
{
    const bool isLogin = request.Command() == LoginCommand || request.Command() == CertificateLoginCommand;
    if (request.Service() == 0 && (isLogin || !IsProtected(request)))
        return true;
    return link.token.empty() ? m_identity.securityState <= 3 : m_sessions.Find(link.token).has_value();
}

Packet Security::Seal(Packet response, Link& link)
{
    return link.agreed && IsProtected(response) ? link.agreed->toHost.Seal(std::move(response)) : response;
}

} // namespace sim
