#include "foundation/crypto/OpenSSL.h"
#include "simulator/SoftwareTpm.h"
#include "support/Tokens.h"
#include "vnic/tokenstore/TPMUtilityCFGImpl.h"

namespace {

using namespace test;
using namespace test::tokens;
using namespace Zarn::VNIC;

constexpr const char* TpmLog = "/TSSCPP_Log.txt";

struct Signed {
    explicit Signed(const std::string& data = "data") : result(Sign(Id, vqstl::CStrA(data), text, keyPresent)) {}

    vqstl::CStrA text = "left over";
    bool keyPresent = true;
    VQSRV_RC result;
};

bool Verifies(const sim::Bytes& modulus, const std::string& data, std::string base64)
{
    std::erase(base64, '\n');
    sim::Bytes signature(base64.size());
    EVP_DecodeBlock(signature.data(), sim::ToBytes(base64).data(), static_cast<int>(base64.size()));

    // The DER form of an RSA-2048 public key with the exponent 65537.
    const sim::Bytes der =
        sim::Packet{FromHex("3082010a0282010100")}.Put(9, modulus).Put(265, FromHex("0203010001")).bytes;
    const std::uint8_t* cursor = der.data();
    const openssl::Key key(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, std::ssize(der)));
    const openssl::DigestContext context(EVP_MD_CTX_new());
    return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), signature.data(), 256, sim::ToBytes(data).data(), data.size()) == 1;
}

/// Responses that a sound TPM cannot be brought to give, in hexadecimal digits.
namespace reply {

std::string With(unsigned tag, unsigned code, const std::string& body)
{
    return vqstl::CStrA::Format("%04x%08zx%08x%s", tag, 10 + body.size() / 2, code, body.c_str()).c_str();
}

std::string Code(unsigned code)
{
    return With(0x8001, code, "");
}

std::string Ok(const std::string& body = "")
{
    return With(0x8001, 0, body);
}

const std::string Hash = Ok("0001aa"
                            "802440000001"
                            "0000");
const std::string Public = Ok("000e"
                              "0008000b00000000"
                              "000000100000"
                              "0000"
                              "0000");
const std::string RsaPssSignature = With(0x8002, 0,
                                         "00000007"
                                         "0016000b0001aa"
                                         "0000010000");
const std::string Verified = Ok("802240000001"
                                "0000");

} // namespace reply

/// Makes the machine's TPM give these responses on each connection, whatever it is asked.
void ScriptTpm(const std::string& responses)
{
    disk.Write("/responses", sim::ToText(FromHex(responses)));
    machine.tpmRoutes = {{.tcti = "cmd:cat responses; exec cat >/dev/null"}};
}

class Tpm : public TokenFileTest {
protected:
    const Log log;
};

TEST_F(Tpm, SignsWithTheAttestationKey)
{
    const sim::SoftwareTpm tpm;
    const sim::Bytes modulus = tpm.ProvisionSigningKey();

    for (const std::string& data : {std::string(), std::string("a\0b", 3), sim::ToText(Pattern(1024))}) {
        const Signed signature(data);
        EXPECT_EQ(signature.result, VQSRV_RC_Success);
        EXPECT_TRUE(signature.keyPresent);
        ASSERT_THAT(signature.text.c_str(), testing::MatchesRegex("([^\n]{64}\n){5}[^\n]{22}=="));
        EXPECT_TRUE(Verifies(modulus, data, signature.text.c_str()));
        EXPECT_FALSE(Verifies(modulus, data + "!", signature.text.c_str()));
    }
    EXPECT_EQ(Signed(std::string(1025, 'x')).result, VQSRV_RC_HashFailed);
}

TEST_F(Tpm, AMissingKeyIsASuccessWithoutASignature)
{
    const sim::SoftwareTpm tpm;
    testing::internal::CaptureStderr();

    const Signed signature;

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(signature.result, VQSRV_RC_Success);
    EXPECT_FALSE(signature.keyPresent);
    EXPECT_EQ(signature.text, "");
    EXPECT_THAT(log.Text(),
                testing::ContainsRegex("released successfully.*TPM_SIAKReadPublicFailed TPM::RC:.*Success"));
}

TEST_F(Tpm, EachStepOfSigningHasItsOwnFailure)
{
    using namespace reply;
    const std::string retry = Code(0x922);
    const std::tuple<std::string, VQSRV_RC, bool> cases[] = {
        {Code(0x101), VQSRV_RC_HashFailed, false},
        {retry + retry + retry + retry + retry, VQSRV_RC_HashFailed, false},
        {Hash + Code(0x184), VQSRV_RC_IAKReadPublicFailed, false},
        {Hash + Code(0xC018B), VQSRV_RC_Success, false}, // no key, says a resource manager
        {retry + Hash + Public + Code(0x2D2), VQSRV_RC_SignFailed, true},
        {Hash + Public + RsaPssSignature + Code(0x2DB), VQSRV_RC_GeneralFailure, true},
        {Hash + Public + RsaPssSignature + Verified, VQSRV_RC_CastFailed, true},
        {Hash + Ok("ff"), VQSRV_RC_ExceptionCaught, false},
    };
    for (const auto& [responses, result, keyPresent] : cases) {
        SCOPED_TRACE(responses);
        ScriptTpm(responses);
        const Signed signature;
        EXPECT_EQ(signature.result, result);
        EXPECT_EQ(signature.keyPresent, keyPresent);
        EXPECT_EQ(signature.text, "");
    }
}

TEST_F(Tpm, TooFewRandomBytesOrAnErrorLeaveTheFileEmpty)
{
    ScriptTpm(reply::Ok("0010" + std::string(32, '1')) + reply::Ok("0014" + std::string(40, '2')));
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_GeneralFailure);

    ScriptTpm(reply::Code(0x101));
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_ExceptionCaught);

    EXPECT_EQ(File(), "");
    EXPECT_THAT(disk.Read(TpmLog),
                HasSubstr("Tpm2::DebugInfoPrint - DEBUG: ************** -- TPM Exception: TPM2_GetRandom failed: "));
}

TEST_F(Tpm, AnErrorTextIsLoggedUpTo1022Bytes)
{
    TpmCpp::Tpm2::DebugInfoPrint(std::string(1023, 'x'));
    EXPECT_EQ(disk.Read(TpmLog), "");

    TpmCpp::Tpm2::DebugInfoPrint("%s%n" + std::string(1018, 'x'));
    EXPECT_THAT(disk.Read(TpmLog), testing::EndsWith("TPM Exception: %s%n" + std::string(986, 'x') + "\n"));
}

TEST_F(Tpm, RoutesThatLeadNowhereArePassedOverInSilence)
{
    const std::vector<host::TpmRoute> deadEnds{
        {.tcti = "device:missing", .mustOpen = "missing"},
        {.tcti = "device:tmp", .mustOpen = "tmp"}, // there, but not to be had
        {.tcti = "swtpm:path=missing", .mustExist = "missing"},
        {.tcti = "not-installed", .mustExist = "tmp"},
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    machine.tpmRoutes = deadEnds;
    EXPECT_EQ(Signed().result, VQSRV_RC_ConnectTPMFailed);
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_ExceptionCaught);

    const sim::SoftwareTpm tpm;
    machine.tpmRoutes.insert(machine.tpmRoutes.begin(), deadEnds.begin(), deadEnds.end());
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists(disk.Path(TpmLog)));
}

TEST_F(Tpm, ARouteThatFailsIsNotedAndTheNextOneTried)
{
    const sim::SoftwareTpm tpm;
    machine.tpmRoutes.insert(machine.tpmRoutes.begin(), {.tcti = "swtpm:path=missing"});

    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);

    EXPECT_THAT(disk.Read(TpmLog), HasSubstr("TpmTbsDevice::Connect - ERROR: swtpm:path=missing: "));
}

TEST_F(Tpm, RecoveryEndsALockoutAndFlushesWhatWasLeftLoaded)
{
    const sim::SoftwareTpm tpm;
    tpm.ProvisionSigningKey("unknown to the library");
    for (int attempt = 0; attempt < 4; ++attempt)
        EXPECT_EQ(Signed().result, VQSRV_RC_SignFailed);
    ASSERT_THAT(log.Text(), HasSubstr("lockout mode"));
    for (int object = 0; object < 3; ++object)
        tpm.LeakObject();

    TPMUtilityCFGImpl engine;
    engine.RecoverTPM(Id);
    EXPECT_THAT(log.Text(), HasSubstr("TPM is not connected !"));
    ASSERT_TRUE(engine.ConnectTPM(Id) && engine.ConnectTPM(Id));
    EXPECT_THAT(log.Text(), HasSubstr("Already Connected !"));

    engine.CleanHandlesOfType(Id, TpmCpp::TPM_HT_PERSISTENT, 0, 0xFFFFFF);
    engine.CleanHandlesOfType(Id, TpmCpp::TPM_HT_TRANSIENT, 1, 2);
    engine.CleanHandlesOfType(Id, TpmCpp::TPM_HT_TRANSIENT, 1, 2); // the TPM now lists a handle beyond the range
    EXPECT_EQ(tpm.LoadedObjectCount(), 2U);
    engine.RecoverTPM(Id);
    engine.DisconnectTPM(Id);

    EXPECT_EQ(tpm.LoadedObjectCount(), 0U);
    EXPECT_THAT(log.Text(), testing::ContainsRegex("No dangling PERSISTENT handle.*Cleaned 1 .*No dangling TRANSIENT.*"
                                                   "LockReset Success.*Cleaned 2 TRANSIENT dangling handle"));
    const std::size_t recovered = log.Text().size();
    EXPECT_EQ(Signed().result, VQSRV_RC_SignFailed);
    EXPECT_THAT(log.Text().substr(recovered), Not(HasSubstr("lockout mode")));
}

TEST_F(Tpm, CleaningFollowsPagesAndSurvivesFailures)
{
    using namespace reply;
    const auto page = [](const char* handle) { return Ok(std::string("010000000100000001") + handle); };
    const std::pair<std::string, const char*> cases[] = {
        {page("80000000") + Ok() + page("80000005") + Code(0x18B) + page("80000006") + Ok() + Code(0x101),
         "XX1c9d.*hostAppId: 1c9d, FlushContext Failed, handle  0x80000005: .*GetCapability Failed TPM::RC:.*Cleaned 2 "},
        {page("80000007") + Ok() + page("80000007") + Code(0x18B), "Cleaned 1 "}, // would go on for ever
        {Ok("000000000000000000"), "dynamic_cast failed .*No dangling TRANSIENT handle"},
        {Ok("ff"), "Generic exception TPM2_GetCapability failed"},
    };
    for (const auto& [responses, logged] : cases) {
        const std::size_t start = log.Text().size();
        ScriptTpm(responses);
        TPMUtilityCFGImpl engine;
        ASSERT_TRUE(engine.ConnectTPM(Id));
        engine.CleanHandlesOfType(Id, TpmCpp::TPM_HT_TRANSIENT, 0, 100);
        EXPECT_THAT(log.Text().substr(start), testing::ContainsRegex(logged));
    }
}

TEST(SignatureText, HasLinesOf64CharactersAndMayBeEmpty)
{
    const std::string line(64, 'A');
    const std::pair<std::size_t, std::string> cases[] = {
        {0, ""}, {48, line}, {49, line + "\nAA=="}, {96, line + "\n" + line}};
    for (const auto& [size, expected] : cases) {
        sim::Bytes encoded = sim::ToBytes("left over");
        EXPECT_TRUE(TPMUtility::EncodeToBase64(Id, sim::Bytes(size), encoded));
        EXPECT_EQ(sim::ToText(encoded), expected);
    }
}

} // namespace
