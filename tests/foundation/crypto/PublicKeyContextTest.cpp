#include "simulator/Pki.h"
#include "support/Test.h"

#include <redozuzo/Settings.h>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

#include <openssl/err.h>
#include <openssl/ui.h>

namespace {

using namespace vqsrv::crypto;
using namespace vqsrv::crypto::Algorithm;
using sim::Bytes;
using sim::Certificate;
using sim::Key;
using sim::ToBytes;

VQSRV_RC Import(const PublicKeyContext& context, const Bytes& data, Encoding::Type encoding = Encoding::Detect)
{
    return context->ImportCertificate(data.data(), data.size(), encoding);
}

VQSRV_RC ImportKey(const PublicKeyContext& context, const Bytes& data, const char* password = nullptr)
{
    return context->ImportPrivateKey(data.data(), data.size(), password, Encoding::Detect);
}

VQSRV_RC Validate(const Certificate& certificate)
{
    const PublicKeyContext context;
    EXPECT_EQ(Import(context, certificate.Der()), VQSRV_RC_Success);
    return context->ValidateCertificate();
}

TEST(PublicKeyContext, ImportsOneCertificateAndExportsItAsDer)
{
    const Certificate certificate = Certificate::SelfSigned();
    const PublicKeyContext context;
    EXPECT_EQ(Import(context, ToBytes(certificate.Pem()), Encoding::DER), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(Import(context, certificate.Der(), Encoding::PEM), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(Import(context, {}), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(ERR_peek_error(), 0U);
    EXPECT_EQ(Import(context, ToBytes(certificate.Pem())), VQSRV_RC_Success);
    EXPECT_EQ(Import(context, certificate.Der()), VQSRV_RC_InvalidOperation);

    Bytes exported(certificate.Der().size());
    std::size_t size = exported.size() - 1;
    EXPECT_EQ(context->ExportCertificate(exported.data(), &size, Encoding::DER), VQSRV_RC_InvalidSize);
    ++size;
    EXPECT_EQ(context->ExportCertificate(exported.data(), &size, Encoding::PEM), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(context->ExportCertificate(exported.data(), &size, Encoding::DER), VQSRV_RC_Success);
    EXPECT_EQ(exported, certificate.Der());
}

TEST(PublicKeyContext, AnEmptyOneCanDoNothing)
{
    const PublicKeyContext context;
    Bytes buffer(512);
    std::size_t size = buffer.size();
    PubKeyCipherType scheme = ECDSA;
    EXPECT_EQ(ImportKey(context, Key::Ec().Der()), VQSRV_RC_InvalidOperation);
    EXPECT_EQ(context->ExportCertificate(buffer.data(), &size, Encoding::DER), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(context->GetSignatureAlgorithm(&scheme, nullptr), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(scheme, UnknownPubKeyCipher);
    EXPECT_EQ(context->GetSignatureSize(), 0U);
    EXPECT_EQ(context->ValidateCertificate(), VQSRV_RC_InvalidCertificateChain);
    EXPECT_EQ(context->Encrypt(buffer.data(), 1, buffer.data(), &size), VQSRV_RC_InvalidOperation);
    EXPECT_EQ(context->SignMsgDigest(SHA_256, buffer.data(), 32, buffer.data(), &size), VQSRV_RC_InvalidOperation);
    EXPECT_EQ(context->VerifyMsgDigest(SHA_256, buffer.data(), 32, buffer.data(), size), VQSRV_RC_InvalidOperation);
}

TEST(PublicKeyContext, NamesTheKeyAndTheSignature)
{
    const Key rsa = Key::Rsa(1024);
    const struct {
        Key key;
        const char* signedWith;
        PubKeyCipherType algorithm, scheme;
        DigestType digest;
    } cases[] = {
        {rsa, "MD5", RSA_1024, RSA_PKCS1, MD5},
        {rsa, "SHA512", RSA_1024, RSA_PKCS1, SHA_512},
        {rsa, "SHA224", RSA_1024, UnknownPubKeyCipher, UnknownDigest},
        {Key::Rsa(2048), "SHA256", RSA_2048, RSA_PKCS1, SHA_256},
        {Key::Rsa(1280), "SHA1", UnknownPubKeyCipher, RSA_PKCS1, SHA_1},
        {Key::Ec(), "SHA384", EC_P384, ECDSA, SHA_384},
        {Key::Ec("P-256"), "SHA256", UnknownPubKeyCipher, ECDSA, SHA_256},
    };
    for (const auto& known : cases) {
        SCOPED_TRACE(known.signedWith);
        const PublicKeyContext context;
        EXPECT_EQ(Import(context, Certificate::SelfSigned({.digest = known.signedWith}, known.key).Der()),
                  known.algorithm != UnknownPubKeyCipher ? VQSRV_RC_Success : VQSRV_RC_InvalidAlgorithm);
        EXPECT_TRUE(context->HasPublicKey());
        EXPECT_EQ(context->GetPubKeyAlgorithm(), known.algorithm);

        PubKeyCipherType scheme{};
        DigestType digest{};
        EXPECT_EQ(context->GetSignatureAlgorithm(&scheme, &digest), VQSRV_RC_Success);
        EXPECT_EQ(std::pair(scheme, digest), std::pair(known.scheme, known.digest));
    }
}

TEST(PublicKeyContext, ReadsPrivateKeysAndNeverAsksForAPassword)
{
    static int s_prompts = 0;
    const auto terminal = sim::Own(UI_create_method("test"), UI_destroy_method);
    UI_method_set_opener(terminal.get(), [](UI*) {
        ++s_prompts;
        return 0;
    });
    UI_set_default_method(terminal.get());

    const Certificate certificate = Certificate::SelfSigned();
    const Key& key = certificate.GetKey();
    const std::string endless(5000, 'x');
    const struct {
        Bytes data;
        const char* password;
        bool readable;
    } cases[] = {
        {key.Der(), nullptr, true},
        {key.Der(), "unneeded", true},
        {key.Der("sesame"), "sesame", true},
        {key.Der("sesame"), "wrong", false},
        {key.Der("sesame"), nullptr, false},
        {ToBytes(key.Pem()), nullptr, true},
        {ToBytes(key.Pem("sesame")), "sesame", true},
        {ToBytes(key.Pem("sesame")), nullptr, false},
        {ToBytes(key.Pem("sesame")), endless.c_str(), false},
    };
    for (const auto& [data, password, readable] : cases) {
        const PublicKeyContext context;
        Import(context, certificate.Der());
        EXPECT_EQ(ImportKey(context, data, password), readable ? VQSRV_RC_Success : VQSRV_RC_InvalidDataFormat);
        EXPECT_EQ(context->HasPrivateKey(), readable);
        EXPECT_EQ(ERR_peek_error(), 0U);
    }

    std::string pem = certificate.Pem();
    pem.insert(pem.find('\n') + 1, "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC," + std::string(32, '0') + "\n\n");
    EXPECT_EQ(Import(PublicKeyContext(), ToBytes(pem)), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(s_prompts, 0);
}

TEST(PublicKeyContext, RefusesTheKeyOfAnotherCertificate)
{
    const Certificate certificate = Certificate::SelfSigned();
    const PublicKeyContext context;
    Import(context, certificate.Der());
    EXPECT_EQ(ImportKey(context, Key::Ec().Der()), VQSRV_RC_InvalidDataFormat);
    EXPECT_TRUE(context->HasPrivateKey());
    EXPECT_EQ(ImportKey(context, certificate.GetKey().Der()), VQSRV_RC_InvalidOperation);
}

TEST(PublicKeyContext, OpensAPfxBundleWithItsPassword)
{
    const Bytes pfx = Certificate::SelfSigned().Pfx("sesame");
    const PublicKeyContext context;
    EXPECT_EQ(context->ImportPFX(pfx.data(), pfx.size(), "sesame", Encoding::PEM), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(context->ImportPFX(pfx.data(), pfx.size() - 1, "sesame", Encoding::DER), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(context->ImportPFX(pfx.data(), pfx.size(), nullptr, Encoding::DER), VQSRV_RC_InvalidDataFormat);
    EXPECT_EQ(context->ImportPFX(pfx.data(), pfx.size(), "sesame", Encoding::Detect), VQSRV_RC_Success);
    EXPECT_TRUE(context->HasCertificate() && context->HasPublicKey() && context->HasPrivateKey());
    EXPECT_EQ(context->ImportPFX(pfx.data(), pfx.size(), "sesame", Encoding::DER), VQSRV_RC_InvalidOperation);
}

TEST(PublicKeyContext, ValidatesAgainstTheCaFilesAndTheSystem)
{
    const Certificate first = Certificate::Authority("CN=First");
    const Certificate second = Certificate::Authority("CN=Second");
    const Certificate system = Certificate::Authority("CN=System");
    const Certificate factory = Certificate::Authority(REDOZUZO_DEFAULT_ISSUER);
    test::disk.Write("/etc/zarn-ca.pem", first.Pem() + factory.Pem());
    test::disk.Write("/etc/bmc-ca.pem", second.Pem());
    setenv("SSL_CERT_FILE", test::disk.Write("/system.pem", system.Pem()).c_str(), 1);

    for (const Certificate& authority : {first, second, system})
        EXPECT_EQ(Validate(authority.Issue()), VQSRV_RC_Success);
    EXPECT_EQ(Validate(first), VQSRV_RC_SelfSignedCertificate);
    EXPECT_EQ(Validate(factory), VQSRV_RC_DefaultCertificate);
    EXPECT_EQ(Validate(factory.Issue()), VQSRV_RC_DefaultCertificate);
    EXPECT_EQ(Validate(Certificate::Authority("CN=First").Issue()), VQSRV_RC_InvalidCertificateChain);

    const test::Log log;
    EXPECT_EQ(Validate(first.Issue({.expired = true})), VQSRV_RC_InvalidCertificateChain);
    EXPECT_THAT(log.Text(), HasSubstr("crypto::ValidateCertificate: certificate has expired (depth 0)\n"));
}

TEST(PublicKeyContext, SignsAndVerifiesAsOthersDo)
{
    const Bytes message = test::Pattern(100);
    const Bytes digest = sim::Hash("SHA384", message);
    for (const Key& key : {Key::Ec(), Key::Rsa(1024)}) {
        const PublicKeyContext context;
        Import(context, Certificate::SelfSigned({}, key).Der());
        ImportKey(context, key.Der());

        Bytes signature(context->GetSignatureSize());
        std::size_t size = 64;
        EXPECT_EQ(context->SignMsgDigest(SHA_384, digest.data(), 48, signature.data(), &size), VQSRV_RC_GeneralFailure);
        size = signature.size();
        ASSERT_EQ(context->SignMsgDigest(SHA_384, digest.data(), 48, signature.data(), &size), VQSRV_RC_Success);
        signature.resize(size);
        EXPECT_TRUE(key.Verifies("SHA384", message, signature));

        signature = key.Sign("SHA384", message);
        const auto verify = [&] {
            return context->VerifyMsgDigest(SHA_384, digest.data(), 48, signature.data(), signature.size());
        };
        EXPECT_EQ(verify(), VQSRV_RC_Success);
        signature.back() ^= 1;
        EXPECT_EQ(verify(), VQSRV_RC_IncorrectSignature);
        signature = {1, 2, 3};
        EXPECT_EQ(verify(), VQSRV_RC_IncorrectSignature);
    }
}

TEST(PublicKeyContext, EncryptsWithRsaOnly)
{
    const Key key = Key::Rsa(1024);
    const PublicKeyContext rsa;
    const PublicKeyContext ec;
    Import(rsa, Certificate::SelfSigned({}, key).Der());
    Import(ec, Certificate::SelfSigned().Der());
    const Bytes plain = test::Pattern(40);
    Bytes sealed(128);
    Bytes opened(128);

    std::size_t size = 127;
    EXPECT_EQ(ec->Encrypt(plain.data(), plain.size(), sealed.data(), &size), VQSRV_RC_NotSupported);
    EXPECT_EQ(rsa->Encrypt(plain.data(), plain.size(), sealed.data(), &size), VQSRV_RC_GeneralFailure);
    size = 128;
    ASSERT_EQ(rsa->Encrypt(plain.data(), plain.size(), sealed.data(), &size), VQSRV_RC_Success);
    EXPECT_EQ(rsa->Decrypt(sealed.data(), sealed.size(), opened.data(), &size), VQSRV_RC_InvalidOperation);
    ImportKey(rsa, key.Der());
    ASSERT_EQ(rsa->Decrypt(sealed.data(), sealed.size(), opened.data(), &size), VQSRV_RC_Success);
    EXPECT_EQ(Bytes(opened.data(), opened.data() + size), plain);
}

} // namespace
