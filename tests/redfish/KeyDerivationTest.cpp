// The expected values were computed with Python's hmac and hashlib, from the formulas of NIST SP 800-108.

#include "foundation/Wire.h"
#include "support/Test.h"

#include <redozuzo/redfish/Client.hpp>

namespace {

constexpr std::string_view Id = "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d";

const std::uint8_t* Data(std::string_view text)
{
    return wire::AsBytes(text).data();
}

class KeyDerivation : public testing::Test {
protected:
    VQSRV_RC NextToken(std::string_view token, std::string_view name = "ZarnRest", std::string_view id = Id)
    {
        return client.KeyBasedKeyDeriveAppToken(Data(token), token.size(), Data(name), name.size(), Data(id), id.size(),
                                                next);
    }

    VQSRV_RC Generic(const char* digest, const char* mode, const char* mac, const char* label = "label",
                     const char* context = "context")
    {
        const auto bytes = [](const char* text) { return reinterpret_cast<const std::uint8_t*>(text); };
        return client.KeyBasedKeyDeriveGeneric(bytes("key material"), 12, bytes(label), 5, bytes(context), 7, nullptr,
                                               0, derived.data(), derived.size(), digest, mode, mac);
    }

    redfish::Client client;
    vqstl::CStrA next = "untouched";
    sim::Bytes derived = sim::Bytes(40);
};

TEST_F(KeyDerivation, TokensFollowTheKnownChain)
{
    for (const char* token : {"000102030405060708090a0b0c0d0e0f", "000102030405060708090A0B0C0D0E0F"}) {
        ASSERT_EQ(NextToken(token), VQSRV_RC_Success);
        EXPECT_EQ(next, "27b404bce5d62c618e5e24e30eac11f6");
    }
    ASSERT_EQ(NextToken(next), VQSRV_RC_Success) << "in place";
    EXPECT_EQ(next, "b75e827aa46a1099c12421dc0a9a5772");
    EXPECT_EQ(client.lastError, VQSRV_RC_Success);
}

TEST_F(KeyDerivation, OnlyThirtyTwoHexadecimalDigitsAreAToken)
{
    const std::string digits(30, 'a');
    for (const std::string& token : {std::string(), digits + "a", digits + "aaa", digits + "ag", digits + " 1",
                                     "0x" + digits, "-1" + digits, digits + "a" + '\0', digits + "a\xE9"}) {
        EXPECT_EQ(NextToken(token), VQSRV_RC_InvalidParameter) << token;
        EXPECT_EQ(client.lastError, VQSRV_RC_InvalidParameter);
    }
    EXPECT_EQ(NextToken({}), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(NextToken(digits + "aa", {}), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(NextToken(digits + "aa", "name", {}), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(next, "untouched");
}

TEST_F(KeyDerivation, GenericFormTakesItsModeAndLeavesOutWhatIsNull)
{
    ASSERT_EQ(Generic("SHA256", "counter", "HMAC"), VQSRV_RC_Success);
    EXPECT_EQ(derived,
              test::FromHex("0a6d07a79af7a618ff3507e7ad8138496f854a54512b2aedf16cfbcd45e8135075ad4bbc67b5fbf2"));

    derived.resize(16);
    ASSERT_EQ(Generic("SHA256", "counter", "HMAC", nullptr, nullptr), VQSRV_RC_Success);
    EXPECT_EQ(derived, test::FromHex("83d4d76632b037b50b212d44dea1f5fc"));
}

TEST_F(KeyDerivation, GenericFormSaysWhatItRefuses)
{
    const test::Log log;
    const struct {
        const char* digest;
        const char* mode;
        const char* mac;
        VQSRV_RC result;
        const char* logged;
    } cases[] = {
        {nullptr, "counter", "HMAC", VQSRV_RC_InvalidParameter, "Invalid input parameters"},
        {"SHA256", "Counter", "HMAC", VQSRV_RC_GeneralFailure, "Unsupported KBKDF mode: Counter."},
        {"SHA256", "counter", "GMAC", VQSRV_RC_GeneralFailure, "Unsupported MAC algorithm: GMAC."},
        {"SHA0", "counter", "HMAC", VQSRV_RC_GeneralFailure, "failed with mode=counter, mac=HMAC, digest=SHA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Generic(c.digest, c.mode, c.mac), c.result) << c.logged;
        EXPECT_EQ(client.lastError, c.result);
        EXPECT_THAT(log.Text(), HasSubstr(c.logged));
    }
}

} // namespace
