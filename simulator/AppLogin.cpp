// The login of a host application with its token, or with the token computed from it.

#include "simulator/AppAccounts.h"

#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <rapidjson/document.h>

#include <stdexcept>

namespace sim {
namespace {

constexpr std::string_view OwnerPrefix = "application ";

Bytes FromHex(const std::string& digits)
{
    Bytes bytes(digits.size() / 2);
    if (OPENSSL_hexstr2buf_ex(bytes.data(), bytes.size(), nullptr, digits.c_str(), '\0') != 1)
        throw std::invalid_argument("an account's token is not hexadecimal");
    return bytes;
}

/// The first block of NIST SP 800-108 in feedback mode, which is longer than a token:
/// HMAC(key, IV | counter | label | 0 | context | length in bits).
std::string ComputedToken(const AppAccounts::Account& account)
{
    const Bytes key = FromHex(account.token);
    Bytes block(SHA384_DIGEST_LENGTH);
    SHA384(key.data(), key.size(), block.data());

    const Bytes input = ToBytes(ToText(block) + ToText(Bytes{0, 0, 0, 1}) + account.hostAppName + '\0' +
                                account.hostAppId + ToText(Bytes{0, 0, 0, 128}));
    HMAC(EVP_sha384(), key.data(), static_cast<int>(key.size()), input.data(), input.size(), block.data(), nullptr);

    std::string token;
    for (const std::uint8_t byte : std::span(block).first(16))
        token += {"0123456789abcdef"[byte / 16], "0123456789abcdef"[byte % 16]};
    return token;
}

bool SaysComputed(const HttpCall& call)
{
    rapidjson::Document body;
    return body.Parse(call.body.data(), call.body.size()).HasMember("ComputedAT") && body["ComputedAT"].IsTrue();
}

} // namespace

HttpReply AppAccounts::LogIn(const HttpCall& call)
{
    const bool computed = SaysComputed(call);
    if (computed && !knowsComputedTokens) {
        return HttpReply::Json(400, R"({"error":{"@Message.ExtendedInfo":[{"MessageId":"Base.1.0.PropertyUnknown",)"
                                    R"("MessageArgs":["ComputedAT"]}]}})");
    }

    Account* const account = Find(call.JsonText("HostAppId").value_or(""));
    const std::string token = call.JsonText("AppToken").value_or("");
    if (account == nullptr || token != (computed ? ComputedToken(*account) : account->token))
        return HttpReply::Error(401, "Base.1.0.NoValidSession");
    if (!account->active)
        return HttpReply::Error(403, "Zarn.1.0.AccountInactive");

    // A computed token takes the old one's place, so the same request is refused the next time.
    account->token = token;
    return m_redfish.GrantSession(std::string(OwnerPrefix) + account->hostAppId);
}

std::string AppAccounts::CallingApplication(const HttpCall& call) const
{
    const auto session = m_sessions.Find(call.Header("X-Auth-Token"));
    return session && session->owner.starts_with(OwnerPrefix) ? session->owner.substr(OwnerPrefix.size()) : "";
}

} // namespace sim
