#include "support/Test.h"

#include <redozuzo/foundation/crypto/ECDH.hpp>

namespace {

using namespace vqsrv::crypto;
using namespace vqsrv::crypto::Algorithm;
using sim::Bytes;

const Bytes Generator =
    test::FromHex("04aa87ca22be8b05378eb1c71ef320ad746e1d3b628ba79b9859f741e082542a385502f25dbf55296c3a545e3872760ab7"
                  "3617de4a96262c6f5d9e98bf9292dc29f8f41dbd289a147ce9da3113b5f0b8c00a60b1ce1d7e819d7a431d7c90ea0e5f");

/// Makes the key pair and gives its point.
Bytes Start(const ECDH& ecdh)
{
    Bytes point(ecdh->GetOurPublicKeySize());
    std::size_t size = point.size();
    EXPECT_EQ(ecdh->SetCurve(ECDH_P384), VQSRV_RC_Success);
    EXPECT_EQ(ecdh->GenerateKeyPair(), VQSRV_RC_Success);
    EXPECT_EQ(ecdh->ExportOurPublicKey(point.data(), &size), VQSRV_RC_Success);
    point.resize(size);
    return point;
}

Bytes Agree(const ECDH& ecdh, const Bytes& peer, KDFType kdf)
{
    SymmetricKey key(AES_256_GCM);
    Bytes bytes(32);
    EXPECT_EQ(ecdh->ImportPeerPublicKey(peer.data(), peer.size()), VQSRV_RC_Success);
    EXPECT_EQ(ecdh->ComputeSharedSecret(), VQSRV_RC_Success);
    EXPECT_EQ(ecdh->DeriveKey(kdf, &key), VQSRV_RC_Success);
    key->ExportKey(bytes.data());
    return bytes;
}

TEST(ECDH, TwoSidesAgree)
{
    Initialize();
    const ECDH a;
    const ECDH b;
    const Bytes pointOfA = Start(a);
    const Bytes pointOfB = Start(b);
    EXPECT_THAT(pointOfA, testing::AllOf(SizeIs(97), Not(pointOfB)));
    EXPECT_EQ(Agree(a, pointOfB, KDF_OXBY), Agree(b, pointOfA, KDF_OXBY));
}

TEST(ECDH, TheSecretSharedWithTheGeneratorIsOurOwnX)
{
    const ECDH ecdh;
    const Bytes point = Start(ecdh);
    EXPECT_EQ(Agree(ecdh, Generator, KDF_Copy), Bytes(point.begin() + 1, point.begin() + 33));
}

TEST(ECDH, RefusesWhatIsNoFinitePointOfTheCurve)
{
    Bytes offCurve = Generator;
    offCurve.back() ^= 1;
    Bytes origin(97);
    origin[0] = 4;
    for (const Bytes& point : {offCurve, origin, Bytes{0}, Bytes{}, Bytes(Generator.begin(), Generator.end() - 1)}) {
        const ECDH ecdh;
        Start(ecdh);
        EXPECT_EQ(ecdh->ImportPeerPublicKey(point.data(), point.size()), VQSRV_RC_GeneralFailure) << point.size();
        EXPECT_EQ(ecdh->ComputeSharedSecret(), VQSRV_RC_InvalidOperation);
    }
}

TEST(ECDH, TakesItsStepsInOrderAndOnce)
{
    const ECDH ecdh;
    SymmetricKey key(AES_256_GCM);
    Bytes buffer(96);
    std::size_t size = buffer.size();
    EXPECT_EQ(ecdh->SetCurve(EC_P384), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(ecdh->GenerateKeyPair(), VQSRV_RC_InvalidOperation);
    EXPECT_EQ(ecdh->ExportOurPublicKey(buffer.data(), &size), VQSRV_RC_InvalidOperation);
    EXPECT_EQ(ecdh->ImportPeerPublicKey(Generator.data(), Generator.size()), VQSRV_RC_InvalidOperation);

    Start(ecdh);
    EXPECT_EQ(ecdh->GenerateKeyPair(), VQSRV_RC_InvalidOperation);
    EXPECT_EQ(ecdh->ExportOurPublicKey(buffer.data(), &size), VQSRV_RC_BufferTooSmall);
    EXPECT_EQ(ecdh->ExportOurPrivateKey(buffer.data(), &size), VQSRV_RC_NotSupported);
    EXPECT_EQ(ecdh->UseStaticKeyPair(buffer.data(), buffer.data()), VQSRV_RC_NotSupported);
    EXPECT_EQ(buffer, Bytes(96));
    EXPECT_EQ(ecdh->DeriveKey(KDF_Copy, &key), VQSRV_RC_InvalidOperation);

    Agree(ecdh, Generator, KDF_Copy);
    EXPECT_EQ(ecdh->ImportPeerPublicKey(Generator.data(), Generator.size()), VQSRV_RC_InvalidOperation);
}

TEST(ECDH, LeavesNoSecretInItsMemory)
{
    alignas(ECDH) std::array<char, sizeof(ECDH)> memory{};
    const ECDH* const ecdh = new (memory.data()) ECDH;
    Start(*ecdh);
    const std::string secret = sim::ToText(Agree(*ecdh, Generator, KDF_Copy));
    EXPECT_THAT(std::string(memory.begin(), memory.end()), HasSubstr(secret));

    std::destroy_at(ecdh);
    EXPECT_THAT(std::string(memory.begin(), memory.end()), HasSubstr(std::string(128, '\xFF')));
}

} // namespace
