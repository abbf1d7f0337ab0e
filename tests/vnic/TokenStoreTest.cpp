/*
 * Checks the token operations against the exact bytes of the file they leave behind. An image has
 * 770 bytes: 30 bytes of head, 48 random bytes from offset 30, ten slots of 68 bytes from offset
 * 78, and 12 closing bytes. A slot holds a 36-byte id and a 32-byte encrypted token. TokenStore
 * tests put an image in place with SetFile, call an operation and compare File with an image built
 * from Slot and FreeSlot. The last tests use the image, cipher and form classes directly.
 */
#include "simulator/SoftwareTpm.h"
#include "support/Tokens.h"
#include "vnic/tokenstore/TPMUtilityCFGImpl.h"

#include <sys/stat.h>

namespace {

using namespace test;
using namespace test::tokens;
using namespace Zarn::VNIC;

class TokenStore : public TokenFileTest {
protected:
    /// Every operation on the file fails with this code, and leaves no output that could be taken for an answer.
    static void ExpectAllToFail(const char* id, VQSRV_RC code)
    {
        // The outputs start with leftovers, which makes a failure that does not clear them
        // visible.
        vqstl::CStrA token = "left over";
        std::vector<vqstl::CStrA> ids{"left over"};
        bool exists = true;
        EXPECT_EQ(SaveAppToken(id, Token, Salt), code);
        EXPECT_EQ(RetrieveAppToken(id, Salt, token), code);
        EXPECT_EQ(RemoveAppTokenTPM(id), code);
        EXPECT_EQ(GetAppIdsInTPM(id, ids), code);
        EXPECT_EQ(AppIdExistsInTPM(id, exists), code);
        EXPECT_EQ(token, "");
        EXPECT_THAT(ids, IsEmpty());
        EXPECT_FALSE(exists);
    }
};

TEST_F(TokenStore, WritesAndReadsTheKnownImageWithoutATpm)
{
    const std::string unsalted =
        sim::ToText(FromHex("40a6cd83583b6b32ec12b3f3115fb63438ed3faf79870c5082940c119adad368"));
    // A formatted image already has its random bytes, so saving into it needs no TPM.
    SetFile(Image());

    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);
    EXPECT_EQ(SaveAppToken(OtherId(1), Token, ""), VQSRV_RC_Success);

    EXPECT_THAT(File(), SizeIs(770));
    EXPECT_EQ(File(), Image(Slot(Id) + Slot(OtherId(1), unsalted)));
    EXPECT_EQ(Retrieved(Id), Token);
    EXPECT_EQ(Retrieved(OtherId(1), ""), Token);
    // A wrong salt is not reported as an error: the call yields 32 other characters.
    EXPECT_THAT(Retrieved(Id, "another salt"), testing::AllOf(SizeIs(32), testing::Ne(Token)));
}

TEST_F(TokenStore, AServerWithoutAUuidCountsAsAllZeros)
{
    std::filesystem::remove(disk.Path(sim::Smbios::Path));
    // Id, token and salt are as in the other tests, yet the stored bytes differ, because the
    // server's UUID takes part in the encryption.
    SetFile(Image(Slot(Id, sim::ToText(FromHex("f17d06061f8f2fa90c2e93275e467f2ced6782b46e4eed6965c37f63e3059f08")))));

    EXPECT_EQ(Retrieved(Id), Token);
}

TEST_F(TokenStore, TheFirstSaveFormatsEachApplicationsFileWithItsOwnRandomBytes)
{
    const sim::SoftwareTpm tpm;
    std::set<std::string> randomBytes;
    for (const char* id : {Id, "5b1f07c3-2d8e-4a96-b7e0-3fa188b03a52", "5b1f07c3-2d8e-4a96-b7e0-3fa10c4f63e1"}) {
        const std::string path = sim::InstallTokenFile(id);
        ASSERT_EQ(SaveAppToken(id, Token, Salt), VQSRV_RC_Success);
        const std::string first = disk.Read(path);
        const std::string random = first.substr(30, 48);
        // The random bytes and the encrypted token, which starts at 78 + 36 = 114, are taken from
        // the file itself. All other bytes must equal the fixed layout.
        EXPECT_EQ(first, Image(Slot(id, first.substr(114, 32))).replace(30, 48, random));
        // Three pieces of 16 bytes from each of three files make nine, and no two may be equal.
        randomBytes.insert({random.substr(0, 16), random.substr(16, 16), random.substr(32)});

        // A second save replaces the token but keeps the random bytes already in the file.
        ASSERT_EQ(SaveAppToken(id, NewToken, Salt), VQSRV_RC_Success);
        EXPECT_EQ(disk.Read(path).substr(30, 48), random);
        EXPECT_EQ(Retrieved(id), NewToken);
    }
    EXPECT_THAT(randomBytes, SizeIs(9));
}

TEST_F(TokenStore, AnEmptyFileHoldsNoTokensAndStaysEmptyWithoutATpm)
{
    const Log log;

    EXPECT_EQ(Retrieved(Id), "");
    EXPECT_THAT(Listed(), IsEmpty());
    EXPECT_EQ(RemoveAppTokenTPM(Id), VQSRV_RC_Success);
    // Formatting the empty file needs random bytes from a TPM. Without one the save ends in an
    // exception, before anything is written.
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_ExceptionCaught);

    EXPECT_EQ(File(), "");
    EXPECT_THAT(log.Text(), HasSubstr(R"(TPMUtilityCFGImpl::SaveAppToken : hostAppId:"XX1c9d", )"
                                      R"(ErrorMessage:"Generic Exception TPM2_GetRandom)"));
}

TEST_F(TokenStore, TenSlotsAreFilledInOrderAndReused)
{
    std::string slots;
    SetFile(Image());
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(SaveAppToken(OtherId(i), Token, Salt), VQSRV_RC_Success);
        slots += Slot(OtherId(i));
    }
    // A full image refuses a new id. Removing an id that is not stored counts as success and
    // changes nothing.
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_NoFreeSlotInBlob);
    EXPECT_EQ(RemoveAppTokenTPM(Id), VQSRV_RC_Success);
    EXPECT_EQ(File(), Image(slots));

    EXPECT_EQ(RemoveAppTokenTPM(OtherId(3)), VQSRV_RC_Success);
    // Slot 3 starts 3 * 68 = 204 bytes into the slots. replace changes slots itself, so the next
    // comparison builds on this one.
    EXPECT_EQ(File(), Image(slots.replace(3 * 68, 68, FreeSlot)));
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);
    EXPECT_EQ(File(), Image(slots.replace(3 * 68, 68, Slot(Id))));

    // An id that is already stored can be saved again while all ten slots are taken, as it reuses
    // its own.
    EXPECT_EQ(SaveAppToken(OtherId(9), NewToken, Salt), VQSRV_RC_Success);
    EXPECT_EQ(Retrieved(OtherId(9)), NewToken);
    EXPECT_THAT(Listed(), SizeIs(10));
}

// The search for the id must cover all slots before a free one is taken, or the id would end up
// stored twice.
TEST_F(TokenStore, AnIdKeepsItsSlotWhenAnEarlierOneIsFree)
{
    SetFile(Image(FreeSlot + Slot(Id, std::string(32, 'x'))));

    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);

    EXPECT_EQ(File(), Image(FreeSlot + Slot(Id)));
}

TEST_F(TokenStore, AnIdStoredTwiceIsReadFromItsFirstSlotAndRemovedFromBoth)
{
    SetFile(Image(Slot(Id) + Slot(OtherId(1)) + Slot(Id, std::string(32, 'x'))));

    EXPECT_EQ(Retrieved(Id), Token);
    // A listing shows the slots as they are, so an id stored twice appears twice.
    EXPECT_THAT(Listed(), ElementsAre(Id, OtherId(1), Id));
    EXPECT_EQ(RemoveAppTokenTPM(Id), VQSRV_RC_Success);
    EXPECT_EQ(File(), Image(FreeSlot + Slot(OtherId(1))));
}

TEST_F(TokenStore, IdsMatchExactlyAndWrongLengthsAreRefused)
{
    const char* const upperCase = "5B1F07C3-2d8e-4a96-b7e0-3fa127e41c9d";
    SetFile(Image(Slot(Id)));

    bool exists = false;
    EXPECT_EQ(AppIdExistsInTPM(Id, exists), VQSRV_RC_Success);
    // Id + 4 skips four characters and leaves 32 of 36. This refusal comes without touching the
    // output, so exists is still true from the call before.
    EXPECT_EQ(AppIdExistsInTPM(Id + 4, exists), VQSRV_RC_InvalidParameter);
    EXPECT_TRUE(exists);
    // Only the first group differs in case, so the ending still leads to the same file, where the
    // id is not found.
    EXPECT_EQ(AppIdExistsInTPM(upperCase, exists), VQSRV_RC_Success);
    EXPECT_FALSE(exists);

    vqstl::CStrA token = "left over";
    EXPECT_EQ(RetrieveAppToken(upperCase, Salt, token), VQSRV_RC_AppIdNotFoundInBlob);
    EXPECT_EQ(token, "");

    // Both ids, 35 and 37 characters long, still end in "1c9d", so it is their length that is
    // refused. The tokens below have 0, 31 and 33 characters.
    EXPECT_EQ(SaveAppToken(Id + 1, Token, Salt), VQSRV_RC_InvalidSize);
    EXPECT_EQ(SaveAppToken(vqstl::CStrA("0") + Id, Token, Salt), VQSRV_RC_InvalidSize);
    for (const vqstl::CStrA& wrong : {vqstl::CStrA(), vqstl::CStrA(Token + 1), vqstl::CStrA(Token) + "0"})
        EXPECT_EQ(SaveAppToken(Id, wrong, Salt), VQSRV_RC_InvalidSize);
    EXPECT_EQ(File(), Image(Slot(Id)));
}

TEST_F(TokenStore, ADamagedFileIsRefusedAndNeverRewritten)
{
    const std::string good = Image(Slot(Id));
    const auto with = [&](std::size_t offset, const std::string& bytes) {
        return std::string(good).replace(offset, bytes.size(), bytes);
    };
    // The damage covers the head, the closing bytes, random bytes set to zero, and wrong lengths.
    // A single byte is already too much for an empty file, and 770 + 255 = 1025 bytes are one more
    // than is accepted.
    for (const std::string& damaged :
         {with(11, "X"), with(13, "2"), with(769, "X"), with(30, std::string(16, '\0')),
          with(46, std::string(32, '\0')), good.substr(0, 1), good.substr(0, 769), good + std::string(255, 'x')}) {
        SetFile(damaged);
        ExpectAllToFail(Id, VQSRV_RC_ParseBlobError);
        EXPECT_EQ(File(), damaged);
    }

    std::filesystem::resize_file(RealPath(), std::uintmax_t{1} << 40); // sparse, and more than memory holds
    ExpectAllToFail(Id, VQSRV_RC_ParseBlobError);
}

TEST_F(TokenStore, ReservedBytesAreKeptAndBytesBehindTheImageDropped)
{
    const std::string reserved(16, 'r');
    // 770 + 254 = 1024 bytes is the longest file still accepted, and the save shortens it to 770.
    // Bytes 14 to 29 carry over unchanged.
    SetFile(Image().replace(14, 16, reserved) + std::string(254, 'x'));

    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);

    EXPECT_EQ(File(), Image(Slot(Id)).replace(14, 16, reserved));
}

TEST_F(TokenStore, NeedsARegularFileThatAlreadyExists)
{
    // The first two endings, 197b and 1C9D, lead to no directory. The third is known, but its file
    // has not been installed.
    ExpectAllToFail("5b1f07c3-2d8e-4a96-b7e0-3fa1e5d6197b", VQSRV_RC_InvalidVitalFilePath);
    ExpectAllToFail("5b1f07c3-2d8e-4a96-b7e0-3fa127e41C9D", VQSRV_RC_InvalidVitalFilePath);
    ExpectAllToFail("5b1f07c3-2d8e-4a96-b7e0-3fa188b03a52", VQSRV_RC_InvalidVitalFilePath);

    std::filesystem::remove(RealPath());
    ExpectAllToFail(Id, VQSRV_RC_InvalidVitalFilePath);
    // A failed save must not create the file.
    EXPECT_TRUE(std::filesystem::is_empty(RealPath().parent_path()));

    // Opening a FIFO for reading normally waits for a writer, so this must fail without hanging.
    ASSERT_EQ(::mkfifo(RealPath().c_str(), 0600), 0);
    ExpectAllToFail(Id, VQSRV_RC_VitalFileReadFailed);
}

TEST_F(TokenStore, NoSecretAndNoWholeIdReachesALog)
{
    const Log log;
    // Fails for lack of a TPM, so the messages of a failure are searched as well as those of a
    // success.
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_ExceptionCaught);
    const sim::SoftwareTpm tpm;
    EXPECT_EQ(SaveAppToken(Id + 1, Token, Salt), VQSRV_RC_InvalidSize);
    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);
    EXPECT_EQ(Retrieved(Id), Token);
    EXPECT_THAT(Listed(), SizeIs(1));
    EXPECT_EQ(RemoveAppTokenTPM(Id), VQSRV_RC_Success);

    const std::string logs = log.Text() + disk.Read("/TSSCPP_Log.txt");
    // Proves that the log was captured; otherwise the absence of the secrets would mean nothing.
    EXPECT_THAT(logs, HasSubstr(R"(TPMLOG VNIC::RemoveAppTokenTPM : hostAppId:"XX1c9d", InfoMessage:"End")"));
    // Id + 1 is part of the whole id and is also the 35-character id refused above, so one search
    // covers both.
    for (const char* hidden : {Token, Salt, Id + 1})
        EXPECT_THAT(logs, Not(HasSubstr(hidden)));
}

TEST(TokenImage, RefusesWhatItCouldNotReadBack)
{
    AppTokenFixedBlob image;

    EXPECT_FALSE(image.Initialize(Id, Pattern(15), Pattern(32)));
    EXPECT_FALSE(image.Initialize(Id, Pattern(16), Pattern(31)));
    // The id has the right length but is the mark of a free slot, so a token stored under it would
    // be lost to later reads.
    EXPECT_EQ(image.SetAppToken(vqstl::CStrA(FreeSlot.substr(0, 36)), Pattern(32)), VQSRV_RC_InvalidSize);

    // Refused calls leave the image as it was constructed, all zeros.
    EXPECT_EQ(sim::ToText(image.Image()), std::string(770, '\0'));
}

TEST(TokenCipher, NeedsAnIvOfSixteenBytes)
{
    for (const std::size_t size : {0U, 15U, 16U, 17U}) {
        EncryptDecryptResponseForm form;
        form.iv.resize(size);
        form.data.resize(5);
        TPMUtility::EncryptDecrypt(form);
        EXPECT_EQ(form.result, size == 16 ? VQSRV_RC_Success : VQSRV_RC_ExceptionCaught) << size;
        // Five bytes in give five bytes out, so no padding is added. A failure leaves the output
        // empty.
        EXPECT_THAT(form.output, SizeIs(size == 16 ? 5 : 0));
    }
}

TEST(TokenForms, ResetClearsOnlyTheKindsOwnFields)
{
    RetrieveAppTokenRespForm form;
    EXPECT_EQ(form.result, VQSRV_RC_GeneralFailure);
    form.hostAppId = Id;
    form.result = VQSRV_RC_Success;
    form.salt = form.appToken = {1, 2, 3};
    form.found = true;

    form.Reset();

    // A capacity of 0 shows that the buffers were given up and not merely emptied.
    EXPECT_EQ(form.salt.capacity() + form.appToken.capacity(), 0U);
    EXPECT_FALSE(form.found);
    EXPECT_EQ(form.hostAppId, Id);
    EXPECT_EQ(form.result, VQSRV_RC_Success);
}

} // namespace
