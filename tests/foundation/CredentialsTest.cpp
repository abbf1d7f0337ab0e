#include "foundation/CredentialText.h"
#include "simulator/Pki.h"
#include "support/FullDisk.h"
#include "support/HeapFaults.h"
#include "support/Test.h"

#include <redozuzo/foundation/LoadedCredentials.hpp>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

#include <cstring>
#include <sstream>

#include <sys/stat.h>

namespace {

using std::filesystem::perms;
using test::disk;

constexpr auto Plain = PELL_CredentialType_UserAndPassword;
constexpr auto Obscured = PELL_CredentialType_ObscuredUserAndPassword;
constexpr auto Certificate = PELL_CredentialType_Certificate;

std::string Scrambled(const char* plain)
{
    return secret::CredentialText(EncodeCredentialData(plain)).get();
}

std::string Unscrambled(const char* scrambled)
{
    const secret::CredentialText plain(DecodeCredentialData(scrambled));
    return plain ? plain.get() : "(damaged)";
}

VQSRV_CREDENTIALS Record(std::uint32_t type, const char* user = nullptr, const char* password = nullptr)
{
    VQSRV_CREDENTIALS record;
    record.CredentialType = type;
    record.pszUserName = user;
    record.pszPassword = password;
    return record;
}

bool IsZeroed(const VQSRV_CREDENTIALS& record)
{
    constexpr char Zeros[sizeof record] = {};
    return std::memcmp(&record, Zeros, sizeof record) == 0;
}

/// A record as its type and the members that are set, such as "4 user=root".
std::string Describe(const VQSRV_CREDENTIALS& record)
{
    std::string text = std::to_string(record.CredentialType);
    const auto add = [&](const std::string& name, const char* value) {
        if (value != nullptr)
            text += " " + name + "=" + value;
    };
    if (record.CredentialType == Plain || record.CredentialType == Obscured) {
        add("user", record.pszUserName);
        add("password", record.pszPassword);
    } else if (record.CredentialType == Certificate) {
        add("name", record.pszCertificateName);
        add("pfx", record.pszPfxFile);
        add("cert", record.pszCertificateFile);
        add("key", record.pszPrivateKeyFile);
        add(record.bKeyPasswordEncoded != 0 ? "encoded-kp" : "kp", record.pszKeyPassword);
    } else if (record.CredentialType == PELL_CredentialType_SessionToken) {
        add("token" + std::to_string(record.cchToken), record.szToken);
    }
    return text;
}

/// A command line, given without the program's name, after the parser has seen it.
class Parsed {
public:
    explicit Parsed(const std::string& line, std::uint32_t flags = 0)
    {
        std::istringstream words("-nosec " + line);
        m_words.assign(std::istream_iterator<std::string>(words), {});
        for (std::string& word : m_words)
            m_original.push_back(word.data());
        m_argc = static_cast<int>(m_original.size());
        m_original.push_back(nullptr);
        char** argv = m_original.data();
        result = ParseCredentialsOnCmdLine(&record, &m_argc, &argv, flags);
        if (argv != m_original.data())
            m_new.reset(argv);
    }

    /// The arguments that the program is left with, and those that the process list shows.
    std::string Rest() const { return Join(m_new ? m_new.get() : m_original.data(), m_argc); }
    std::string Shown() const { return Join(m_original.data(), static_cast<int>(m_words.size())); }

    VQSRV_CREDENTIALS record;
    VQSRV_RC result;

private:
    static std::string Join(char* const* argv, int argc)
    {
        EXPECT_STREQ(argv[0], "-nosec") << "the program's name is never a switch";
        EXPECT_EQ(argv[argc], nullptr);
        std::string line;
        for (int i = 1; i < argc; ++i)
            line += (i > 1 ? " " : "") + std::string(argv[i]);
        return line;
    }

    owned::Ptr<VQSRV_CREDENTIALS, FreeLoadedCredentials> m_owner{&record};
    std::vector<std::string> m_words;
    std::vector<char*> m_original;
    owned::Heap<char*> m_new;
    int m_argc = 0;
};

TEST(CredentialSwitches, AreTakenOutAndTheirSecretsHidden)
{
    const test::Log log;
    const Parsed login("first -u root - -- --Password -x --pw -hunter2 last");
    EXPECT_EQ(login.result, VQSRV_RC_Success);
    EXPECT_EQ(Describe(login.record), "4 user=root password=-hunter2");
    EXPECT_EQ(login.Rest(), "first - -- --Password -x last");
    EXPECT_EQ(login.Shown(), "first -u XXXX - -- --Password -x --pw XXXXXXXX last");

    EXPECT_EQ(Parsed("-pfx file -kp hunter2").Shown(), "-pfx file -kp XXXXXXX");
    EXPECT_EQ(Parsed("-st hunter2").Shown(), "-st XXXXXXX");
    EXPECT_EQ(Parsed("-cac -p hunter2").Shown(), "-cac -p XXXXXXX");
    EXPECT_THAT(log.Text(), HasSubstr("ParseCredentials: User name = root\n"));
    EXPECT_THAT(log.Text(), Not(HasSubstr("hunter2")));
}

TEST(CredentialSwitches, AnswerToEveryNameUnlessItsOwnFlagIsSet)
{
    disk.Write("/x", "user=a\npassword=b");
    const struct {
        std::vector<std::pair<std::string, std::uint32_t>> names;
        const char *rest, *record;
    } cases[] = {
        {{{"U", 0x2}, {"USER", 0x4}, {"ZARNUSER", 0}, {"BMCUSER", 0}}, " x", "4 user=x"},
        {{{"P", 0x2}, {"PW", 0x8}, {"ZARNPW", 0}, {"BMCPW", 0}}, " x", "4 password=x"},
        {{{"CERT", 0x10}, {"CERTFILE", 0x10}, {"ZARNCERT", 0}, {"BMCCERT", 0}}, " x", "6 cert=x"},
        {{{"KEY", 0x20}, {"ZARNKEY", 0}, {"BMCKEY", 0}}, " x", "6 key=x"},
        {{{"PFX", 0x40}, {"ZARNPFX", 0}, {"BMCPFX", 0}}, " x", "6 pfx=x"},
        {{{"NC", 0x80}, {"NAMEDCERT", 0}}, " x", "6 name=x"},
        {{{"KP", 0x100}, {"ZARNKP", 0}, {"BMCKP", 0}}, " x", "6 kp=x"},
        {{{"CAC", 0x200}, {"SMARTCARD", 0}}, "", "7"},
        {{{"ST", 0x400}, {"AUTHTOKEN", 0}, {"SESSIONTOKEN", 0}}, " x", "9 token1=x"},
        {{{"C", 0x800}, {"CREDFILE", 0}, {"ZARNCRED", 0}, {"BMCCRED", 0}}, " x", "4 user=a password=b"},
        {{{"CREDFMT", 0}, {"ZARNCREDFMT", 0}, {"BMCCREDFMT", 0}}, " encoded --bmcpw x", "5 password=x"},
        {{{"ENC", 0x1000}}, " --bmcpw x", "5 password=x"},
        {{{"NOSEC", 0x2000}}, "", "1"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, flag] : c.names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Describe(Parsed("--" + name + c.rest, ~flag).record), c.record);
            EXPECT_EQ(Parsed("-" + name, 0x1).Rest(), "-" + name);
            if (flag != 0) {
                EXPECT_EQ(Parsed("--" + name + " x", flag).Rest(), "--" + name + " x");
            }
        }
    }
}

TEST(CredentialSwitches, Combine)
{
    disk.Write("/file", "user=a\npassword=b");
    const std::string token(96, 't');
    const std::pair<std::string, std::string> cases[] = {
        {"", "0"},
        {"-u a -u b", "4 user=b"},
        {"-enc -u a -p b", "5 user=a password=b"},
        {"-u a -credfmt Plain -credfmt ENCODED -p b", "5 user=a password=b"},
        {"-cert a -key b -kp c -kp d", "6 cert=a key=b kp=d"},
        {"-enc -pfx a -kp b", "6 pfx=a encoded-kp=b"},
        {"-pfx a -kp b -enc", "6 pfx=a encoded-kp=b"},
        {"-cac -cac", "7"},
        {"-st " + token, "9 token96=" + token},
        {"-st longer -st ab", "9 token2=ab"},
        {"-pfx a -kp b -c file -p c", "4 user=a password=c"},
    };
    for (const auto& [line, record] : cases) {
        const Parsed parsed(line);
        EXPECT_EQ(parsed.result, VQSRV_RC_Success) << line;
        EXPECT_EQ(Describe(parsed.record), record);
        EXPECT_EQ(parsed.Rest(), "");
    }
}

TEST(CredentialSwitches, FailWithoutReplacingTheArguments)
{
    const std::tuple<std::string, VQSRV_RC, const char*> cases[] = {
        {"-u a --User", VQSRV_RC_MissingParameter, "Missing parameter after --User switch"},
        {"-st " + std::string(97, 't'), VQSRV_RC_InvalidParameter, "Token is too large"},
        {"-credfmt rot13", VQSRV_RC_InvalidParameter, "Invalid credential format: rot13"},
        {"-c missing", VQSRV_RC_GeneralFailure, "Failed to load credentials"},
        {"-enc -credfmt plain", VQSRV_RC_ConflictingOptions, "Credential format = plain"},
        {"-u a -kp b", VQSRV_RC_ConflictingOptions, "Conflicting credential types"},
        {"-key a -p b", VQSRV_RC_ConflictingOptions, "Conflicting credential types"},
        {"-u a -st b", VQSRV_RC_ConflictingOptions, "Conflicting credential types"},
        {"-st a -cac", VQSRV_RC_ConflictingOptions, "Conflicting credential types"},
        {"-nosec -nosec", VQSRV_RC_ConflictingOptions, "Conflicting credential types"},
        {"-pfx a -cert b", VQSRV_RC_ConflictingOptions, "Conflicting certificate options"},
        {"-pfx a -key b", VQSRV_RC_ConflictingOptions, "Conflicting certificate options"},
        {"-pfx a -nc b", VQSRV_RC_ConflictingOptions, "Conflicting certificate options"},
        {"-nc a -cert b", VQSRV_RC_ConflictingOptions, "Conflicting certificate options"},
        {"-nc a -key b", VQSRV_RC_ConflictingOptions, "Conflicting certificate options"},
        {"-cert a", VQSRV_RC_ConflictingOptions, "Private key is required for certificate"},
    };
    for (const auto& [line, result, message] : cases) {
        SCOPED_TRACE(line);
        disk.Write("/tmp/server.debug.log", "");
        const test::Log log;
        const Parsed parsed(line);
        EXPECT_EQ(parsed.result, result);
        EXPECT_EQ(parsed.Rest(), parsed.Shown());
        EXPECT_THAT(log.Text(), HasSubstr(std::string("ParseCredentials: ") + message + "\n"));
    }
}

// Freeing a constant would crash, and the asan build sees a text that is left behind.
TEST(CredentialSwitches, LeaveACallersOwnCertificateTextsAlone)
{
    Parsed parsed("-cert a -key b");
    const secret::CredentialText replaced(const_cast<char*>(parsed.record.pszPrivateKeyFile));
    parsed.record.pszPrivateKeyFile = "in place of the parser's";
    parsed.record.pszKeyPassword = "beside the parser's";

    FreeLoadedCredentials(&parsed.record);
    EXPECT_TRUE(IsZeroed(parsed.record));
}

TEST(CredentialsFile, IsReadLeniently)
{
    const std::pair<const char*, const char*> cases[] = {
        {"user=a\npassword=", "4 user=a password="},
        {" # user=x\r\n;password=x\n\n USER = a b \r\nnoise\ncolour=red\nPassword=#=c\n", "4 user=a b password=#=c"},
        {"user=old\nuser=a\npassword=b\nCredFmt=Encoded\ncredfmt=rot13", "5 user=a password=b"},
        {"credfmt=encoded\ncredfmt=PLAIN\nuser=a\npassword=b", "4 user=a password=b"},
    };
    VQSRV_CREDENTIALS record;
    for (const auto& [contents, expected] : cases) {
        EXPECT_EQ(LoadCredentialsFromFile(&record, disk.Write("/file", contents).c_str()), VQSRV_RC_Success);
        EXPECT_EQ(Describe(record), expected);
    }

    EXPECT_EQ(LoadCredentialsFromFile(&record, "tmp"), VQSRV_RC_GeneralFailure);
    EXPECT_EQ(Describe(record), "4 user=a password=b");
    for (const char* incomplete : {"user=a", "password=b"}) {
        EXPECT_EQ(LoadCredentialsFromFile(&record, disk.Write("/file", incomplete).c_str()), VQSRV_RC_InvalidData);
        EXPECT_TRUE(IsZeroed(record));
    }
}

TEST(CredentialsFile, IsSavedScrambledAndPrivateEvenOverAPublicOne)
{
    ::umask(0);
    std::filesystem::permissions(disk.Write("/old", std::string(500, '#')), perms::all);
    const VQSRV_CREDENTIALS plain = Record(Plain, "root", " pass\nword ");

    for (const char* path : {"new", "old"}) {
        ASSERT_EQ(SaveCredentialsToFile(&plain, path), VQSRV_RC_Success);
        EXPECT_EQ(std::filesystem::status(path).permissions(), perms::owner_read | perms::owner_write);

        const Parsed read(std::string("-c ") + path);
        ASSERT_EQ(read.record.CredentialType, Obscured);
        EXPECT_EQ(Unscrambled(read.record.pszUserName), "root");
        EXPECT_EQ(Unscrambled(read.record.pszPassword), " pass\nword ");
    }

    const VQSRV_CREDENTIALS obscured = Record(Obscured, "QUJD", nullptr);
    ASSERT_EQ(SaveCredentialsToFile(&obscured, "old"), VQSRV_RC_Success);
    EXPECT_EQ(disk.Read("/old"), "# Management processor credentials\ncredfmt=encoded\nuser=QUJD\npassword=\n");
}

TEST(CredentialsFile, ReportsWhatItCannotSave)
{
    const std::tuple<VQSRV_CREDENTIALS, const char*, VQSRV_RC> cases[] = {
        {Record(Certificate), "file", VQSRV_RC_InvalidData},
        {Record(Obscured, "QUJD\ncredfmt=plain", "QUJD"), "file", VQSRV_RC_InvalidData},
        {Record(Plain, "a", "b"), "missing/file", VQSRV_RC_GeneralFailure},
        {Record(Plain, "a", "b"), "cut", VQSRV_RC_GeneralFailure},
    };
    const test::FullDisk full(20);
    for (const auto& [record, path, result] : cases)
        EXPECT_EQ(SaveCredentialsToFile(&record, path), result);
    EXPECT_FALSE(std::filesystem::exists("file"));
}

TEST(LoadedCredentials, HoldNamesAndPasswordsOnlyScrambled)
{
    vqsrv::LoadedCredentials first;
    ASSERT_EQ(first.Load(Record(Plain, "root", "hunter2")), VQSRV_RC_Success);
    ASSERT_EQ(first.Load(*first), VQSRV_RC_Success);
    vqsrv::LoadedCredentials copy;
    ASSERT_EQ(copy.Load(*first), VQSRV_RC_Success);

    ASSERT_EQ(first.Load(Record(Plain, "", "")), VQSRV_RC_Success);
    EXPECT_EQ(Describe(*first), "5");
    EXPECT_EQ(copy->CredentialType, Obscured);
    EXPECT_EQ(Unscrambled(copy->pszUserName), "root");
    EXPECT_EQ(Unscrambled(copy->pszPassword), "hunter2");
}

TEST(LoadedCredentials, DependOnTheType)
{
    const auto token = [](std::uint32_t length) {
        VQSRV_CREDENTIALS record = Record(PELL_CredentialType_SessionToken);
        record.cchToken = length;
        std::ranges::fill(record.reserved, 't');
        return record;
    };
    const std::tuple<VQSRV_CREDENTIALS, VQSRV_RC, std::string> cases[] = {
        {Record(PELL_CredentialType_Default), VQSRV_RC_Success, "1"},
        {Record(PELL_CredentialType_None), VQSRV_RC_Success, "1"},
        {Record(PELL_CredentialType_SystemService), VQSRV_RC_NotSupported, "2"},
        {Record(PELL_CredentialType_Stored), VQSRV_RC_NotSupported, "3"},
        {Record(Plain, nullptr, "b"), VQSRV_RC_InvalidParameter, "0"},
        {Record(Obscured, "a", nullptr), VQSRV_RC_InvalidParameter, "0"},
        {Record(PELL_CredentialType_SmartCard), VQSRV_RC_NotSupported, "0"},
        {Record(PELL_CredentialType_PublicKey), VQSRV_RC_InvalidParameter, "0"},
        {token(96), VQSRV_RC_Success, "9 token96=" + std::string(96, 't')},
        {token(97), VQSRV_RC_InvalidParameter, "0"},
        {Record(10), VQSRV_RC_InvalidParameter, "0"},
    };
    for (const auto& [input, result, expected] : cases) {
        VQSRV_CREDENTIALS loaded = Record(Plain, "left", "over");
        EXPECT_EQ(ProcessCredentials(&input, &loaded), result) << Describe(input);
        EXPECT_EQ(Describe(loaded), expected);
    }
}

class CertificateCredentials : public testing::Test {
protected:
    CertificateCredentials()
    {
        disk.Write("/cert", certificate.Pem());
        disk.Write("/key", certificate.GetKey().Pem());
        disk.Write("/locked", certificate.GetKey().Pem("hunter2"));
        disk.Write("/foreign", sim::Key::Ec().Pem());
        disk.Write("/pfx", std::string(pfx.begin(), pfx.end()));
    }

    void ExpectLoad(const VQSRV_CREDENTIALS& input, VQSRV_RC result)
    {
        ASSERT_EQ(loaded.Load(input), result);
        if (result == VQSRV_RC_Success) {
            ASSERT_EQ(loaded->CredentialType, PELL_CredentialType_PublicKey);
            EXPECT_TRUE((*loaded->pPublicKeyContext)->HasPrivateKey());
        } else {
            EXPECT_TRUE(IsZeroed(*loaded));
        }
    }

    const sim::Certificate certificate = sim::Certificate::SelfSigned();
    const sim::Bytes pfx = certificate.Pfx("hunter2");
    vqsrv::LoadedCredentials loaded;
};

TEST_F(CertificateCredentials, AreLoadedFromFiles)
{
    const std::pair<std::string, VQSRV_RC> cases[] = {
        {"-cert cert -key key", VQSRV_RC_Success},
        {"-cert cert -key locked -kp hunter2", VQSRV_RC_Success},
        {"-cert cert -key locked -enc -kp " + Scrambled("hunter2"), VQSRV_RC_Success},
        {"-pfx pfx -kp hunter2", VQSRV_RC_Success},
        {"-pfx pfx -enc -kp " + Scrambled("hunter2"), VQSRV_RC_Success},
        {"-pfx pfx -enc -kp hunter2", VQSRV_RC_AccessDenied},
        {"-pfx pfx -kp wrong", VQSRV_RC_AccessDenied},
        {"-pfx missing", VQSRV_RC_AccessDenied},
        {"-cert cert -key locked", VQSRV_RC_AccessDenied},
        {"-cert cert -key foreign", VQSRV_RC_AccessDenied},
        {"-cert key -key key", VQSRV_RC_AccessDenied},
        {"-key key", VQSRV_RC_InvalidParameter},
        {"-nc name", VQSRV_RC_NotSupported},
    };
    for (const auto& [line, result] : cases) {
        SCOPED_TRACE(line);
        ExpectLoad(Parsed(line).record, result);
    }
}

TEST_F(CertificateCredentials, AreLoadedFromMemoryAndFromTheFirstSourcePresent)
{
    const sim::Bytes der = certificate.Der();
    const sim::Bytes key = certificate.GetKey().Der("hunter2");
    VQSRV_CREDENTIALS input = Record(Certificate);
    input.pszKeyPassword = "hunter2";
    input.pCertificateData = der.data();
    input.cbCertificateData = der.size();
    input.pPrivateKeyData = key.data();
    ExpectLoad(input, VQSRV_RC_InvalidParameter);
    input.cbPrivateKeyData = key.size();
    ExpectLoad(input, VQSRV_RC_Success);

    input.pszCertificateFile = input.pszPrivateKeyFile = "missing";
    ExpectLoad(input, VQSRV_RC_AccessDenied);
    input.pPfxData = pfx.data();
    input.cbPfxData = pfx.size();
    ExpectLoad(input, VQSRV_RC_Success);
    input.pszPfxFile = "missing";
    ExpectLoad(input, VQSRV_RC_AccessDenied);
    input.pszCertificateName = "name";
    ExpectLoad(input, VQSRV_RC_NotSupported);
}

TEST_F(CertificateCredentials, LendTheirContext)
{
    ExpectLoad(Parsed("-cert cert -key key").record, VQSRV_RC_Success);
    vqsrv::LoadedCredentials borrower;
    ASSERT_EQ(borrower.Load(*loaded), VQSRV_RC_Success);
    EXPECT_EQ(borrower->pPublicKeyContext, loaded->pPublicKeyContext);

    borrower.Clear();
    EXPECT_TRUE((*loaded->pPublicKeyContext)->HasPrivateKey());
}

TEST_F(CertificateCredentials, SurviveRunningOutOfMemoryAnywhere)
{
    disk.Write("/file", "user=a\npassword=b");
    for (const std::string& line : {"-cert cert -key locked -enc -kp " + Scrambled("hunter2"), std::string("-c file")})
        EXPECT_GT(test::FailEachAllocation([&] { EXPECT_EQ(loaded.Load(Parsed(line).record), VQSRV_RC_Success); }), 4);
}

} // namespace
