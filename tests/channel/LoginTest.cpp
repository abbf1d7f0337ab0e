#include "channel/ChannelRecord.h"
#include "support/HeapFaults.h"
#include "support/SecuredChannel.h"

#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

using namespace test;
using sim::Bytes;
using sim::Certificate;
using sim::Packet;
using sim::Sessions;

namespace {

constexpr std::uint16_t PasswordLogin = sim::Security::LoginCommand;
constexpr std::uint16_t CertificateLogin = sim::Security::CertificateLoginCommand;

using Login = SecuredChannel;

PELLERR UseType(std::uint32_t type)
{
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = type;
    return PellUseCredentials(&credentials);
}

PELLERR UseCertificate(const Certificate& client, const char* password = "sesame")
{
    const Bytes pfx = client.Pfx("sesame");
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_Certificate;
    credentials.pPfxData = pfx.data();
    credentials.cbPfxData = pfx.size();
    credentials.pszKeyPassword = password;
    return PellUseCredentials(&credentials);
}

Certificate Enrolled(const Certificate& client = Certificate::SelfSigned())
{
    processor.sessions.EnrolCertificate(client.Der());
    return client;
}

std::uint32_t Privileges()
{
    std::uint32_t privileges = 0;
    EXPECT_EQ(PellGetUserPrivileges(&privileges), PELLERR_Success);
    return privileges;
}

/// All the memory in which a channel keeps its secrets.
std::string MemoryOf(HCHANNEL channel)
{
    return std::string(wire::AsText(wire::AsBytes(channel->Security.get(), sizeof *channel->Security)));
}

} // namespace

TEST_F(Login, WithAPasswordOpensASessionAndClosingEndsIt)
{
    processor.identity.securityState = 4;
    const auto session = processor.sessions.Find(SessionId());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->owner, Sessions::User);
    EXPECT_EQ(Exchange(), PELLERR_Success);
    EXPECT_EQ(Privileges(), Sessions::Privileges);
    EXPECT_FALSE(WireShows(Sessions::Password) || WireShows(session->token));

    char key[31];
    std::uint32_t length = sizeof key;
    EXPECT_EQ(PellGetSessionKey(handle, key, &length), PELLERR_BufferTooSmall);

    channel.Close();
    const auto requests = processor.Received(PasswordLogin);
    const Packet blank = Packet::Request(PasswordLogin, 268);
    ASSERT_THAT(requests, SizeIs(2));
    EXPECT_EQ(requests[0].bytes,
              Packet(blank).Put16(2, 0xFF05).Put(12, Sessions::User).Put(140, Sessions::Password).bytes);
    EXPECT_EQ(requests[1].bytes, Packet(blank).Put16(2, 0xFF06).Put32(8, 1).bytes);
    EXPECT_EQ(processor.sessions.OpenCount(), 0U);
}

TEST_F(Login, CutsNameAndPasswordTo127Characters)
{
    processor.sessions.AddUser(std::string(127, 'u'), std::string(127, 'p'), 3);
    initiate_credentials(std::string(200, 'u').c_str(), std::string(128, 'p').c_str());
    EXPECT_EQ(Privileges(), 3U);
}

TEST_F(Login, WithACertificateSignsThisKeyAgreement)
{
    for (const sim::Key& key : {sim::Key::Ec(), sim::Key::Rsa()}) {
        ASSERT_EQ(UseCertificate(Enrolled(Certificate::SelfSigned({}, key))), PELLERR_Success);
        ASSERT_EQ(Reset(), PELLERR_Success);
        EXPECT_TRUE(processor.sessions.Find(SessionId()));
        EXPECT_EQ(Privileges(), 0x7FFFFFFFU);
        EXPECT_EQ(processor.received.back().Slice(0, 16), FromHex("100e07ff4a0100000000000000000000"));
        EXPECT_EQ(Exchange(), PELLERR_Success);
    }
}

TEST_F(Login, NeedsAWholeCertificateThatFitsAndIsKnown)
{
    UseCertificate(Certificate::SelfSigned());
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);
    UseCertificate(Enrolled(Certificate::SelfSigned({.altNames = "DNS:" + std::string(3000, 'x')})));
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);

    vqsrv::crypto::PublicKeyContext withoutKey;
    const Bytes der = Enrolled().Der();
    withoutKey->ImportCertificate(der.data(), der.size(), vqsrv::crypto::Encoding::DER);
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_PublicKey;
    credentials.pPublicKeyContext = &withoutKey;
    PellUseCredentials(&credentials);
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);
    EXPECT_THAT(processor.Received(CertificateLogin), SizeIs(1));
}

TEST_F(Login, ARefusalIsAccessDeniedAndAShortReplyOpensNoSession)
{
    const Certificate client = Enrolled();
    const struct {
        std::uint16_t command;
        std::uint32_t status;
        std::size_t size;
        PELLERR result;
    } cases[] = {
        {PasswordLogin, 0, 11, PELLERR_ProtocolError},    {PasswordLogin, 0, 55, PELLERR_ProtocolError},
        {PasswordLogin, 7, 12, PELLERR_AccessDenied},     {CertificateLogin, 0, 8, PELLERR_ProtocolError},
        {CertificateLogin, 0, 43, PELLERR_ProtocolError}, {CertificateLogin, 7, 12, PELLERR_AccessDenied},
    };
    for (const auto& known : cases) {
        UseType(PELL_CredentialType_None);
        ASSERT_EQ(Reset(), PELLERR_Success);
        known.command == PasswordLogin ? initiate_credentials(Sessions::User, Sessions::Password)
                                       : UseCertificate(client);
        processor.faults.On(known.command).Rewrite([=](Packet& reply) {
            reply.Put32(8, known.status).Resize(known.size);
        });
        EXPECT_EQ(PellSec_Authenticate(handle), known.result) << known.size;
        EXPECT_EQ(SessionId(), "");
    }
}

TEST_F(Login, DependsOnTheStoredType)
{
    const struct {
        std::uint32_t type;
        PELLERR stored;
        PELLERR prepared;
    } cases[] = {
        {PELL_CredentialType_Default, PELLERR_Success, PELLERR_Success},
        {PELL_CredentialType_None, PELLERR_Success, PELLERR_Success},
        {PELL_CredentialType_SystemService, PELLERR_NotSupported, PELLERR_Success},
        {PELL_CredentialType_Stored, PELLERR_NotSupported, PELLERR_AccessDenied},
        {PELL_CredentialType_UserAndPassword, PELLERR_InvalidParameter, PELLERR_Success},
        {PELL_CredentialType_SessionToken, PELLERR_Success, PELLERR_AccessDenied},
    };
    ASSERT_NE(SessionId(), "");
    for (const auto& [type, stored, prepared] : cases) {
        EXPECT_EQ(UseType(type), stored) << type;
        EXPECT_EQ(Reset(), prepared) << type;
        EXPECT_EQ(Exchange(), prepared) << type;
        EXPECT_EQ(SessionId(), "") << type;
    }

    VQSRV_CREDENTIALS damaged;
    damaged.CredentialType = PELL_CredentialType_ObscuredUserAndPassword;
    damaged.pszUserName = damaged.pszPassword = "not scrambled";
    PellUseCredentials(&damaged);
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);
    EXPECT_EQ(UseCertificate(Certificate::SelfSigned(), "wrong"), PELLERR_AccessDenied);
    EXPECT_THAT(processor.Received(PasswordLogin), SizeIs(1));
}

TEST_F(Login, NewCredentialsWaitForTheNextPreparation)
{
    const std::string session = SessionId();
    EXPECT_EQ(PellUseCredentials(nullptr), PELLERR_InvalidParameter);
    EXPECT_EQ(PellVerifyCredentials(), PELLERR_Success);

    EXPECT_EQ(initiate_credentials(Sessions::User, "wrong"), PELLERR_Success);
    EXPECT_EQ(Exchange(), PELLERR_Success);
    EXPECT_EQ(SessionId(), session);
    std::uint32_t privileges = 0;
    EXPECT_EQ(PellGetUserPrivileges(&privileges), PELLERR_AccessDenied);
    EXPECT_EQ(Reset(), PELLERR_AccessDenied);
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST_F(Login, VerifyingRestsOnTheLoginAndNotOnTheStatusWord)
{
    constexpr std::uint16_t Check = sim::Processor::InfoCommand;
    processor.faults.On(Check).Status(5);
    EXPECT_EQ(PellVerifyCredentials(), PELLERR_Success);
    EXPECT_EQ(processor.Received(Check).at(0).bytes, FromHex("080002ff24010000"));
    processor.faults.On(Check).Refuse(Packet::BadRequest);
    EXPECT_EQ(PellVerifyCredentials(), PELLERR_AccessDenied);
    EXPECT_EQ(processor.sessions.OpenCount(), 0U);
    processor.faults.On(Check).Drop();
    EXPECT_EQ(PellVerifyCredentials(), PELLERR_TryAgain);
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST_F(Login, ABrokenChannelIsClosedWithoutALogout)
{
    PellSetAutoReset(handle, 1);
    processor.faults.On(Echo).Times(2).Corrupt(20);
    ASSERT_EQ(Exchange(), PELLERR_AccessDenied);
    const int writes = driver.writes;
    channel.Close();
    EXPECT_EQ(driver.writes, writes);
}

TEST_F(Login, AChannelThatFellBackToTheClearSendsNoSecretAndIsWiped)
{
    const std::string session = SessionId();
    const std::string key = sim::ToText(security.lastKey);
    PellDisableSecurity();
    ASSERT_EQ(Reset(), PELLERR_Success);
    ASSERT_THAT(MemoryOf(handle), testing::AllOf(HasSubstr(session), HasSubstr(key)));
    const int writes = driver.writes;

    EXPECT_EQ(SessionId(), "");
    EXPECT_EQ(PellSec_Authenticate(handle), PELLERR_NotSupported);
    PellSec_CloseChannel(handle);
    EXPECT_EQ(driver.writes, writes);
    EXPECT_THAT(MemoryOf(handle),
                Not(testing::AnyOf(HasSubstr(session), HasSubstr(key), HasSubstr(Sessions::Password))));
}

TEST_F(Login, LeavesNoSecretInTheLog)
{
    const Log log;
    initiate_credentials(Sessions::User, Sessions::Password);
    std::vector<std::string> secrets{Sessions::Password, "sesame", SessionId(), sim::ToText(security.lastKey)};
    UseCertificate(Enrolled());
    Reset();
    secrets.insert(secrets.end(), {SessionId(), sim::ToText(security.lastKey)});
    Exchange();
    channel.Close();

    // Whether as text, or as hexadecimal digits with or without blanks.
    const auto squeezed = [](std::string text) {
        std::erase(text, ' ');
        std::ranges::transform(text, text.begin(), text::ToLower);
        return text;
    };
    const std::string written = squeezed(log.Text());
    EXPECT_THAT(written, HasSubstr("createdsession"));
    for (const std::string& secret : secrets) {
        vqstl::CStrA hex;
        for (const char c : secret.substr(0, 6))
            hex.AppendFormat("%02x", c & 0xFF);
        EXPECT_THAT(written, Not(testing::AnyOf(HasSubstr(squeezed(secret.substr(0, 8))), HasSubstr(hex.c_str()))));
    }
}

TEST_F(Login, RunningOutOfMemoryIsAStatus)
{
    PELLERR status = PELLERR_Success;
    const int failures = FailEachAllocation([&] {
        ASSERT_NO_THROW(status = initiate_credentials(Sessions::User, Sessions::Password));
        if (status == PELLERR_Success) {
            ASSERT_NO_THROW(status = Reset());
        }
        EXPECT_THAT(status, testing::AnyOf(PELLERR_Success, PELLERR_OutOfMemory, PELLERR_BrokenPipe));
    });
    EXPECT_GE(failures, 4);
    EXPECT_NE(SessionId(), "");
}

TEST(StoredCredentials, TheLastTerminateLogsOutAndForgetsThem)
{
    initiate_credentials(Sessions::User, Sessions::Password);
    PellInitialize(nullptr);
    for (int i = 0; i < 2; ++i) {
        HCHANNEL channel = nullptr;
        PellCreate(&channel);
        PellPing(channel);
    }
    EXPECT_EQ(processor.sessions.OpenCount(), 2U);
    EXPECT_EQ(PellHasCredentials(), 1);

    PellTerminate();
    EXPECT_EQ(processor.sessions.OpenCount(), 0U);
    EXPECT_EQ(PellHasCredentials(), 0);
    std::uint32_t privileges = 0;
    EXPECT_EQ(PellGetUserPrivileges(&privileges), PELLERR_NotReady);
}

TEST(StoredCredentials, ComeFromAFileWithTheChannelsResults)
{
    VQSRV_CREDENTIALS credentials;
    disk.Write("/half", "user=admin\n");
    EXPECT_EQ(PellLoadCredentialsFromFile(&credentials, "half"), PELLERR_ProtocolError);
    EXPECT_EQ(PellLoadCredentialsFromFile(&credentials, "missing"), PELLERR_GeneralFailure);

    disk.Write("/plain", std::string("user=") + Sessions::User + "\npassword=" + Sessions::Password);
    ASSERT_EQ(PellLoadCredentialsFromFile(&credentials, "plain"), PELLERR_Success);
    ASSERT_EQ(PellSaveCredentialsToFile(&credentials, "saved"), PELLERR_Success);
    ASSERT_EQ(PellLoadCredentialsFromFile(&credentials, "saved"), PELLERR_Success);
    ASSERT_EQ(PellUseCredentials(&credentials), PELLERR_Success);
    PellFreeLoadedCredentials(&credentials);
    EXPECT_EQ(credentials.pszPassword, nullptr);

    const PELL::Initializer initializer;
    EXPECT_EQ(Privileges(), Sessions::Privileges);
}

TEST(StoredCredentials, TheToolScramblesAndUnscramblesTexts)
{
    char scrambled[4 * ((6 + 10) / 3) + 1];
    char plain[sizeof scrambled] = "untouched";
    encode_credentials("sesame", scrambled);
    encode_credentials("", plain);
    decode_credentials("sesame", plain);
    decode_credentials(nullptr, plain);
    decode_credentials(scrambled, nullptr);
    EXPECT_STREQ(plain, "untouched");

    decode_credentials(scrambled, plain);
    EXPECT_STREQ(plain, "sesame");
    EXPECT_THAT(std::string(scrambled), SizeIs(sizeof scrambled - 1));
}
