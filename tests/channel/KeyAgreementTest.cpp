#include "support/SecuredChannel.h"

#include <redozuzo/Settings.h>

#include <openssl/err.h>

using namespace test;
using sim::Certificate;
using sim::Packet;

namespace {

constexpr std::uint16_t Status = sim::Processor::StatusCommand;
constexpr std::uint16_t GetCertificate = sim::Security::CertificateCommand;
constexpr std::uint16_t Agreement = sim::Security::KeyAgreementCommand;
constexpr std::uint16_t Login = sim::Security::LoginCommand;

struct KeyAgreement : SecuredChannel {
    PELLERR ResetAgainst(const Certificate& certificate)
    {
        security.certificate = certificate;
        return Reset();
    }
};

auto Cut(std::size_t size)
{
    return [size](Packet& reply) { reply.Resize(size); };
}

auto Set16(std::size_t offset, unsigned value)
{
    return [=](Packet& reply) { reply.Put16(offset, value); };
}

auto Flip(std::size_t offset)
{
    return [offset](Packet& reply) { reply.bytes.at(offset) ^= 1; };
}

} // namespace

TEST_F(KeyAgreement, SendsTheRequestsByteForByte)
{
    processor.receivedOnWire.clear();
    ASSERT_EQ(Reset(), PELLERR_Success);
    const std::vector<Packet>& sent = processor.receivedOnWire;
    ASSERT_THAT(sent, SizeIs(4));
    EXPECT_EQ(sent[0].bytes, FromHex("080001ff02000000"));
    EXPECT_EQ(sent[1].bytes, FromHex("0a0003ff400100010100"));

    Packet expected{FromHex("850304ff41010001610004")};
    expected.Put(11, sent[2].Slice(11, 96)).Put(884, sent[2].Slice(884, 12)).Put8(900, 1);
    EXPECT_EQ(sent[2].bytes, expected.bytes);
    EXPECT_EQ(sent[3].Slice(0, 8), FromHex("3c0105ff78000001"));
}

TEST_F(KeyAgreement, MakesANewKeyAndIvAtEveryReset)
{
    ASSERT_EQ(Exchange(), PELLERR_Success);
    security.certificate = Certificate::SelfSigned({}, sim::Key::Rsa());
    ASSERT_EQ(Reset(), PELLERR_Success);
    EXPECT_EQ(Exchange(), PELLERR_Success);

    const auto requests = processor.Received(Agreement);
    ASSERT_THAT(requests, SizeIs(2));
    EXPECT_NE(requests[0].Slice(10, 97), requests[1].Slice(10, 97));
    EXPECT_NE(requests[0].Slice(884, 12), requests[1].Slice(884, 12));
    EXPECT_EQ(security.rejected, 0);
}

TEST_F(KeyAgreement, TellsMalformedRepliesFromRefusalsAndForgeries)
{
    const struct {
        const char* what;
        std::uint16_t command;
        std::function<void(Packet&)> change;
        PELLERR result;
    } cases[] = {
        {"status without its word", Status, Cut(11), PELLERR_ProtocolError},
        {"status without its type", Status, Cut(68), PELLERR_ProtocolError},
        {"failed status", Status, [](Packet& r) { r.Put32(8, 1).Resize(12); }, PELLERR_CommandFailed},
        {"certificate without status", GetCertificate, Cut(8), PELLERR_ProtocolError},
        {"failed certificate", GetCertificate, [](Packet& r) { r.Put32(8, 1).Resize(12); }, PELLERR_CommandFailed},
        {"no signature length", GetCertificate, Cut(3345), PELLERR_ProtocolError},
        {"cut signature", GetCertificate, [](Packet& r) { r.Resize(3345U + r.U16(3344)); }, PELLERR_ProtocolError},
        {"nothing behind it", GetCertificate, [](Packet& r) { r.Resize(3346U + r.U16(3344)); }, PELLERR_Success},
        {"certificate too long", GetCertificate, Set16(12, 3073), PELLERR_AccessDenied},
        {"key too long", GetCertificate, Set16(3086, 257), PELLERR_AccessDenied},
        {"signature too long", GetCertificate, Set16(3344, 257), PELLERR_AccessDenied},
        {"no signature", GetCertificate, Set16(3344, 0), PELLERR_AccessDenied},
        {"damaged certificate", GetCertificate, Flip(14), PELLERR_AccessDenied},
        {"damaged signature", GetCertificate, Flip(3360), PELLERR_AccessDenied},
        {"agreement without status", Agreement, Cut(11), PELLERR_ProtocolError},
        {"cut agreement", Agreement, Cut(27), PELLERR_ProtocolError},
        {"failed agreement", Agreement, [](Packet& r) { r.Put32(8, 1).Resize(12); }, PELLERR_CommandFailed},
    };
    for (const auto& [what, command, change, result] : cases) {
        SCOPED_TRACE(what);
        processor.faults.On(command).Rewrite(change);
        EXPECT_EQ(Reset(), result == PELLERR_Success || result == PELLERR_AccessDenied ? result : PELLERR_BrokenPipe);
        EXPECT_EQ(driver.OpenCount(), result == PELLERR_Success ? 1U : 0U);
        EXPECT_EQ(ERR_peek_error(), 0U);

        // A preparation hides most results, which the step itself gives.
        ASSERT_EQ(Reset(), PELLERR_Success);
        processor.faults.On(command).Rewrite(change);
        EXPECT_EQ(PellSec_NegotiateEncryption(handle), result);
        EXPECT_EQ(Exchange(), PELLERR_Success);
        EXPECT_EQ(processor.receivedOnWire.back().Flags(), 1);
    }
}

TEST_F(KeyAgreement, RefusesASignedKeyThatIsNoPointAndACertificateOfAnUnknownKind)
{
    for (const sim::Bytes& point : {sim::Bytes{0}, Packet().Put8(0, 4).Put8(96, 1).bytes}) {
        security.offeredPoint = point;
        EXPECT_EQ(Reset(), PELLERR_AccessDenied);
    }
    security.offeredPoint.reset();
    EXPECT_EQ(ResetAgainst(Certificate::SelfSigned({}, sim::Key::Ec("P-256"))), PELLERR_AccessDenied);
    EXPECT_THAT(processor.Received(Agreement), IsEmpty());
}

TEST_F(KeyAgreement, TheHighestStatesNeedFirmware140)
{
    processor.identity = {.generation = 5, .major = 1, .minor = 39, .securityState = 5};
    EXPECT_EQ(Reset(), PELLERR_Success);
    processor.identity.securityState = 6;
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);
    processor.identity.minor = 40;
    EXPECT_EQ(Reset(), PELLERR_Success);
}

TEST_F(KeyAgreement, AnOldProcessorGetsAClearChannelAndNoPassword)
{
    disk.Write("/etc/zarn-ca.pem", Certificate::Authority().Pem());
    processor.identity.generation = 4;
    EXPECT_EQ(Exchange(), PELLERR_Success);
    EXPECT_EQ(processor.receivedOnWire.back().bytes, EchoRequest().bytes);
    EXPECT_THAT(processor.Received(Login), IsEmpty());
    EXPECT_EQ(SessionId(), "");
}

TEST_F(KeyAgreement, WithoutCaFilesAnyCertificatePassesWithAWarning)
{
    const Log log;
    EXPECT_EQ(Reset(), PELLERR_Success);
    EXPECT_EQ(ResetAgainst(Certificate::SelfSigned()), PELLERR_Success);
    EXPECT_EQ(ResetAgainst(Certificate::Authority().Issue()), PELLERR_Success);
    for (const char* line : {"Default Zarn certificate can't be validated\n", "Unable to validate certificate\n",
                             "Certificate is self-signed and can't be validated\n"})
        EXPECT_THAT(log.Text(), HasSubstr(std::string("PellSec_NegotiateEncryption: ") + line));
}

TEST_F(KeyAgreement, WithACaFileOnlyItsCertificatesAreTrusted)
{
    const Certificate authority = Certificate::Authority();
    const Certificate intermediate =
        Certificate::Authority("CN=Root").Issue({.subject = "CN=Sub", .isAuthority = true});
    const Certificate system = Certificate::Authority("CN=System");
    const sim::Profile factory{.subject = "CN=Zarn", .issuer = REDOZUZO_DEFAULT_ISSUER};
    const Certificate pinnedFactory = Certificate::SelfSigned(factory);
    const Certificate pinnedOwn = Certificate::SelfSigned({.subject = "CN=Own"});
    setenv("SSL_CERT_FILE", disk.Write("/system.pem", system.Pem()).c_str(), 1);
    disk.Write("/etc/zarn-ca.pem", authority.Pem() + intermediate.Pem());
    disk.Write("/etc/bmc-ca.pem", pinnedFactory.Pem() + pinnedOwn.Pem());

    for (const Certificate& stranger :
         {system.Issue(), Certificate::Authority().Issue(), Certificate::SelfSigned(factory),
          Certificate::SelfSigned({.subject = "CN=Own"}), authority.Issue({.expired = true})})
        EXPECT_EQ(ResetAgainst(stranger), PELLERR_AccessDenied);
    EXPECT_THAT(processor.Received(Agreement), IsEmpty());

    for (const Certificate& known : {authority.Issue(), intermediate.Issue(), pinnedFactory, pinnedOwn})
        EXPECT_EQ(ResetAgainst(known), PELLERR_Success);
}

TEST_F(KeyAgreement, ACaFileThatCannotBeReadTrustsNobody)
{
    const std::string path = disk.Write("/etc/bmc-ca.pem", "no certificate");
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);
    std::filesystem::remove(path);
    std::filesystem::create_symlink("nowhere", path);
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);

    disk.Write("/etc/zarn-ca.pem", security.certificate->Pem());
    EXPECT_EQ(Reset(), PELLERR_Success);
    EXPECT_EQ(ERR_peek_error(), 0U);
}
