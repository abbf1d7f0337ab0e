#include "support/Test.h"

#include <redozuzo/Settings.h>
#include <redozuzo/foundation/crypto/CryptoBuffer.hpp>
#include <redozuzo/foundation/crypto/KeyDerivation.hpp>
#include <redozuzo/foundation/crypto/MsgDigest.hpp>

#include <numeric>

namespace {

using namespace vqsrv::crypto;
using namespace vqsrv::crypto::Algorithm;
using sim::Bytes;
using test::FromHex;

Bytes DigestInTwoPieces(DigestType type, std::string_view data, std::string_view key = {})
{
    const MsgDigest digest(type, key.data(), key.size());
    digest->Update(data.data(), 1);
    digest->Update(data.data() + 1, data.size() - 1);
    Bytes out(digest->GetDigestSize());
    EXPECT_EQ(digest->Finish(out.data(), out.size()), VQSRV_RC_Success);
    return out;
}

Bytes Counting(std::size_t size)
{
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

TEST(Crypto, RandomBytesAndOneShotDigestsWaitForTheStart)
{
    Bytes first(32, 7);
    SymmetricKey key(AES_256_GCM);
    EXPECT_EQ(GenerateRandomBytes(first.data(), first.size()), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(_CreateMsgDigest(SHA_256, "abc", 3, first.data(), first.size()), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(DeriveKey_OXBY("abc", 3, first.data(), first.size()), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(key->GenerateRandomKey(), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(first, Bytes(32, 7));

    ASSERT_EQ(Initialize(), VQSRV_RC_Success);
    Bytes second = first;
    EXPECT_EQ(GenerateRandomBytes(first.data(), first.size()), VQSRV_RC_Success);
    EXPECT_EQ(key->GenerateRandomKey(), VQSRV_RC_Success);
    EXPECT_EQ(key->ExportKey(second.data()), VQSRV_RC_Success);
    EXPECT_THAT(second, testing::AllOf(Not(first), Not(Bytes(32))));
    EXPECT_NE(first, Bytes(32, 7));
}

TEST(Crypto, ReadsTheVersionText)
{
    EXPECT_STREQ(GetImplementationName(), "openssl");
    EXPECT_TRUE(OpenSSLVersion::IsNewOpenSSLVersion());
    EXPECT_TRUE(OpenSSLVersion::IsNewOpenSSLVersion("OpenSSL 10.0.1 1 Jan 2040"));
    for (const char* text : {"OpenSSL 2.9.9 1 Jan 2020", "OpenSSL 3.0.2", "OpenSSL 3.0 1 Jan 2022", "3.0.2 x", ""})
        EXPECT_FALSE(OpenSSLVersion::IsNewOpenSSLVersion(text)) << text;
}

TEST(Crypto, ACryptoBufferIsOverwrittenWhenItEnds)
{
    std::array<unsigned char, 64> memory{};
    std::destroy_at(new (memory.data()) vqsrv::CryptoBuffer<64>);
    EXPECT_THAT(memory, testing::Each(0xFF));
}

// The hashes are the examples of FIPS 180, the HMACs test case 2 of RFC 2202 and RFC 4231.
TEST(MsgDigest, GivesThePublishedAnswers)
{
    const struct {
        DigestType type;
        const char* hash;
        const char* hmac;
    } cases[] = {
        {SHA_1, "a9993e364706816aba3e25717850c26c9cd0d89d", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {SHA_256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {SHA_384, "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {SHA_512,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
         "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
    };
    for (const auto& [type, hash, hmac] : cases) {
        EXPECT_EQ(DigestInTwoPieces(type, "abc"), FromHex(hash));
        EXPECT_EQ(DigestInTwoPieces(type, "abc", ""), FromHex(hash)) << "an empty key does not select the HMAC";
        EXPECT_EQ(DigestInTwoPieces(type, "what do ya want for nothing?", "Jefe"), FromHex(hmac));
    }
    EXPECT_EQ(DigestInTwoPieces(HMAC_SHA_256, "abc"),
              FromHex("fd7adb152c05ef80dccf50a1fa4c05d5a3ec6da95575fc312ae7c5d091836351"));
}

TEST(MsgDigest, WritesItsSizeOrNothing)
{
    Initialize();
    Bytes out(64, 0xEE);
    EXPECT_EQ(_CreateMsgDigest(SHA_384, "abc", 3, out.data(), 47), VQSRV_RC_BufferTooSmall);
    EXPECT_EQ(_CreateMsgDigest(MD5, "abc", 3, out.data(), out.size()), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(MsgDigest(MD5)->GetDigestSize(), 0U);
    EXPECT_EQ(out, Bytes(64, 0xEE));

    const MsgDigest digest(SHA_384);
    EXPECT_EQ(digest->Finish(out.data(), out.size()), VQSRV_RC_Success);
    EXPECT_EQ(Bytes(out.begin() + 48, out.end()), Bytes(16, 0xEE));
    EXPECT_EQ(digest->Finish(out.data(), out.size()), VQSRV_RC_GeneralFailure);
}

// Computed with Python's hashlib and hmac.
TEST(KeyDerivation, GivesTheIndependentlyComputedChannelKey)
{
    if (std::string_view(REDOZUZO_KDF_LABEL REDOZUZO_KDF_CONTEXT) != "ZarnPellSessionKey-v01")
        GTEST_SKIP() << "the answer is known for the default label and context only";
    Initialize();
    SymmetricKey key(AES_256_GCM);
    ASSERT_EQ(DeriveKey(KDF_OXBY, Counting(48).data(), 48, &key), VQSRV_RC_Success);

    Bytes derived(32);
    key->ExportKey(derived.data());
    EXPECT_EQ(derived, FromHex("1494ebca54684fcfc91ec2a25c61245e7000576df294fb05f8ff7e2ac231640c"));
}

TEST(KeyDerivation, CopiesOrLeavesZeros)
{
    Initialize();
    const struct {
        KDFType kdf;
        std::size_t secretLength;
        std::size_t outLength;
        VQSRV_RC result;
        std::size_t copied;
    } cases[] = {
        {KDF_Copy, 48, 32, VQSRV_RC_Success, 32},
        {KDF_Copy, 16, 32, VQSRV_RC_Success, 16},
        {KDF_OXBY, 48, 16, VQSRV_RC_InvalidSize, 0},
        {KDFType{0x308}, 48, 32, VQSRV_RC_InvalidAlgorithm, 0},
    };
    for (const auto& [kdf, secretLength, outLength, result, copied] : cases) {
        Bytes out(outLength, 0xEE);
        Bytes expected = Counting(copied);
        expected.resize(outLength);
        EXPECT_EQ(DeriveKey(kdf, Counting(secretLength).data(), secretLength, out.data(), outLength), result);
        EXPECT_EQ(out, expected);
    }
}

} // namespace
