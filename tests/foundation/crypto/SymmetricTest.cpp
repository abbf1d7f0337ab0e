#include "support/Test.h"

#include <redozuzo/foundation/crypto/Symmetric.hpp>

namespace {

using namespace vqsrv::crypto;
using namespace vqsrv::crypto::Algorithm;
using sim::Bytes;
using test::FromHex;

/// Both work in place.
VQSRV_RC Seal(const SymmetricCipher& cipher, Bytes& data, const Bytes& iv, Bytes& tag)
{
    std::size_t size = data.size();
    return cipher->EncryptAndCreateTag(data.data(), size, data.data(), &size, iv.data(), iv.size(), tag.data(),
                                       tag.size(), nullptr, 0);
}

VQSRV_RC Open(const SymmetricCipher& cipher, Bytes& data, const Bytes& iv, const Bytes& tag)
{
    std::size_t size = data.size();
    return cipher->DecryptAndVerifyTag(data.data(), size, data.data(), &size, iv.data(), iv.size(), tag.data(),
                                       tag.size(), nullptr, 0);
}

// Test cases 13 to 15 of the GCM paper, through one cipher whose key changes beneath it.
TEST(SymmetricCipher, GivesThePublishedGcmAnswers)
{
    const struct {
        Bytes key, iv, plain, sealed, tag;
    } cases[] = {
        {Bytes(32), Bytes(12), {}, {}, FromHex("530f8afbc74536b9a963b4f1c4cb738b")},
        {Bytes(32), Bytes(12), Bytes(16), FromHex("cea7403d4d606b6e074ec5d3baf39d18"),
         FromHex("d0d1c8a799996bf0265b98b5d48ab919")},
        {FromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308"),
         FromHex("cafebabefacedbaddecaf888"),
         FromHex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                 "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255"),
         FromHex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                 "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"),
         FromHex("b094dac5d93471bdec1a502270e3cc6c")},
    };
    SymmetricKey key(AES_256_GCM);
    const SymmetricCipher cipher(&key);
    for (const auto& known : cases) {
        key->SetKeyBytes(known.key.data());
        Bytes data = known.plain;
        Bytes tag(16);
        EXPECT_EQ(Seal(cipher, data, known.iv, tag), VQSRV_RC_Success);
        EXPECT_EQ(data, known.sealed);
        EXPECT_EQ(tag, known.tag);
        EXPECT_EQ(Open(cipher, data, known.iv, tag), VQSRV_RC_Success);
        EXPECT_EQ(data, known.plain);

        data = known.sealed;
        tag.back() ^= 1;
        EXPECT_EQ(Open(cipher, data, known.iv, tag), VQSRV_RC_IncorrectGCMTag);
    }
}

TEST(SymmetricCipher, TakesEachIvAtItsOwnLength)
{
    SymmetricKey key(AES_256_GCM);
    const SymmetricCipher used(&key);
    for (const std::size_t length : {12U, 60U, 8U, 12U}) {
        Bytes data = test::Pattern(100);
        Bytes tag(16);
        EXPECT_EQ(Seal(used, data, test::Pattern(length), tag), VQSRV_RC_Success);
        EXPECT_EQ(Open(SymmetricCipher(&key), data, test::Pattern(length), tag), VQSRV_RC_Success) << length;
    }
}

// NIST SP 800-38A, F.2.5.
TEST(SymmetricCipher, GivesThePublishedCbcAnswerAndPads)
{
    SymmetricKey key(AES_256_CBC, FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4").data());
    const SymmetricCipher cipher(&key);
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    Bytes sealed(32);
    Bytes opened(32);

    std::size_t size = 31;
    EXPECT_EQ(cipher->Encrypt(plain.data(), 16, sealed.data(), &size, iv.data(), 16), VQSRV_RC_BufferTooSmall);
    size = 32;
    ASSERT_EQ(cipher->Encrypt(plain.data(), 16, sealed.data(), &size, iv.data(), 16), VQSRV_RC_Success);
    EXPECT_EQ(size, 32U);
    EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 16), FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));

    ASSERT_EQ(cipher->Decrypt(sealed.data(), 32, opened.data(), &size, iv.data(), 16), VQSRV_RC_Success);
    EXPECT_EQ(Bytes(opened.data(), opened.data() + size), plain);
    EXPECT_EQ(cipher->Decrypt(sealed.data(), 16, opened.data(), &size, iv.data(), 16), VQSRV_RC_GeneralFailure)
        << "the first block alone has no padding";
    size = 32;
    EXPECT_EQ(cipher->Decrypt(sealed.data(), 32, opened.data(), &size, iv.data(), 12), VQSRV_RC_GeneralFailure);
}

TEST(SymmetricCipher, NeedsAKeyOfTheRightMode)
{
    SymmetricKey gcm(AES_256_GCM);
    SymmetricKey cbc(AES_256_CBC);
    Bytes data(32);
    Bytes tag(16);
    std::size_t size = data.size();
    EXPECT_EQ(Seal(SymmetricCipher(), data, Bytes(12), tag), VQSRV_RC_InvalidOperation);
    EXPECT_EQ(Seal(SymmetricCipher(&cbc), data, Bytes(12), tag), VQSRV_RC_NotSupported);
    EXPECT_EQ(SymmetricCipher(&gcm)->Encrypt(data.data(), 16, data.data(), &size, tag.data(), 16),
              VQSRV_RC_NotSupported);
    EXPECT_EQ(gcm->SetKeyObject(data.data()), VQSRV_RC_NotSupported);
}

TEST(SymmetricKey, RefusesAKeyLongerThan32Bytes)
{
    // The second size is 32 in its low byte.
    for (const auto code : {SymmetricCipherType{0x01080203}, SymmetricCipherType{0x09000203}}) {
        SymmetricKey key(AES_256_GCM);
        EXPECT_EQ(key->SetAlgorithm(code), VQSRV_RC_NotSupported);
        EXPECT_EQ(key->GetAlgorithm(), AES_256_GCM);

        SymmetricKey unusable(code, Bytes(288, 1).data());
        Bytes data(16);
        Bytes tag(16);
        EXPECT_EQ(unusable->GetKeySize(), 0U);
        EXPECT_EQ(unusable->GenerateRandomKey(), VQSRV_RC_InvalidOperation);
        EXPECT_EQ(Seal(SymmetricCipher(&unusable), data, Bytes(12), tag), VQSRV_RC_InvalidOperation);
    }
}

} // namespace
