#include "foundation/Text.h"
#include "simulator/PciListing.h"
#include "support/HeapFaults.h"
#include "support/HostApplications.h"

#include <redozuzo/hostapp/cextensions.h>

#include <cstdlib>
#include <set>

namespace {

using test::processor;

/// The outputs of CompareAppIds.
struct Comparison {
    ~Comparison() { FreeCompareAppIds(ids, names, inTPM, inZarn, static_cast<std::int32_t>(count)); }

    int Run(const char* id, const char* name, const char* salt)
    {
        return CompareAppIds(id, name, salt, &ids, &names, &count, &inTPM, &inZarn);
    }

    char** ids = nullptr;
    char** names = nullptr;
    std::uint32_t count = 0;
    bool* inTPM = nullptr;
    bool* inZarn = nullptr;
};

/// The result and the outputs of GetSessionID.
struct Session {
    Session(const char* id, const char* name, const char* salt)
        : result(GetSessionID(id, name, salt, &token, &location))
    {
    }

    ~Session()
    {
        std::free(token);
        std::free(location);
    }

    char* token = nullptr;
    char* location = nullptr;
    const int result;
};

class Extension : public test::HostApplications {
protected:
    Extension() { SALT = Salt; }

    static bool HasToken(const char* id)
    {
        bool exists = false;
        EXPECT_EQ(AppIdExistsinTPM(id, &exists), VQSRV_RC_Success);
        return exists;
    }
};

TEST(ExpandAppid, FindsARegisteredIdByTheFirstFourCharactersOfAKey)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1c9d and more", "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d"},
        {"3a52", "5b1f07c3-2d8e-4a96-b7e0-3fa188b03a52"},
        {"197b", "5b1f07c3-2d8e-4a96-b7e0-3fa1e5d6197b"},
        {"63e1", "5b1f07c3-2d8e-4a96-b7e0-3fa10c4f63e1"},
        {"197", nullptr},
        {"97b", nullptr},
        {"1C9D", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& [key, expected] : cases) {
        const char* id = "unwritten";
        EXPECT_EQ(ExpandAppid(key, &id), expected != nullptr ? 0 : 1);
        EXPECT_STREQ(id, expected);
    }

    const char* id = nullptr;
    hashTable[2].id = "changed by the program: beef";
    EXPECT_EQ(ExpandAppid("beef", &id), 0);
    EXPECT_EQ(id, hashTable[2].id);
}

TEST(PrintDebug, WritesALine)
{
    char text[] = "100%s";
    testing::internal::CaptureStdout();
    EXPECT_GE(printDebug(text), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "100%s\n");
}

TEST_F(Extension, SelfStandsForTheScriptingToolsValuesAtTheTimeOfTheCall)
{
    ASSERT_EQ(GenerateAppToken("selfish", "self", "self_register", User, Password), VQSRV_RC_Success);
    const auto* const account = processor.appAccounts.Find(Id);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->hostAppName, Name);
    EXPECT_EQ(StoredToken(), account->token);
    EXPECT_TRUE(HasToken("self"));

    SALT = nullptr;
    EXPECT_EQ(ReactivateAppToken("self", "self", "self", User, Password), VQSRV_RC_InvalidParameter);
    SALT = "changed";
    self_var = "myself";
    EXPECT_EQ(ReactivateAppToken("self", Name, Salt, User, Password), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(ReactivateAppToken("myse", "myse", "myse", User, Password), VQSRV_RC_Success);
    EXPECT_EQ(StoredToken("changed"), account->token);

    EXPECT_EQ(DeleteAppToken("mys", Name, Salt), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(DeleteAppToken(nullptr, nullptr, nullptr), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(DeleteAppToken("myse", "myse", "myse"), VQSRV_RC_Success);
    EXPECT_THAT(accounts, IsEmpty());
    EXPECT_FALSE(HasToken(Id));
}

TEST_F(Extension, SelfIsTakenLiterallyAsAUserNameOrPassword)
{
    Enrol();
    processor.sessions.AddUser("self", "self_register", sim::Sessions::Privileges);
    EXPECT_EQ(DeleteAppTokenUsingCreds("self", "self", "self_register"), VQSRV_RC_Success);
    EXPECT_THAT(accounts, IsEmpty());
}

TEST_F(Extension, DetectsTheProcessor)
{
    EXPECT_EQ(ReadyToUse(), VQSRV_RC_Success);

    std::uint32_t type = 77;
    std::uint32_t state = 88;
    EXPECT_EQ(DetectZARN("sel", &type, &state), VQSRV_RC_InvalidParameter);
    EXPECT_THAT(std::pair(type, state), testing::Pair(77, 88));

    test::machine.pciListing = sim::PciListing(sim::Family::Older);
    EXPECT_EQ(DetectZARN("self", &type, &state), VQSRV_RC_Success);
    EXPECT_THAT(std::pair(type, state), testing::Pair(5, 3));
}

TEST_F(Extension, ComparisonHandsOutArraysAndNeedsTheWholeMarker)
{
    Enrol();
    accounts["9"] = {"another id", "Another"};

    Comparison rows;
    rows.count = 5;
    EXPECT_EQ(CompareAppIds(Id, Name, Salt, &rows.ids, &rows.names, &rows.count, nullptr, &rows.inZarn),
              VQSRV_RC_InvalidParameter);
    EXPECT_EQ(rows.count, 5U);
    EXPECT_EQ(rows.Run("self", Name, Salt), VQSRV_RC_InvalidParameter);
    EXPECT_EQ(rows.Run(Id, "self_registe", Salt), VQSRV_RC_AccessDenied);
    EXPECT_EQ(rows.count, 0U);
    EXPECT_EQ(rows.ids, nullptr);

    ASSERT_EQ(rows.Run("self_register", "self_registered", "self_register"), VQSRV_RC_Success);
    using testing::StrEq;
    EXPECT_THAT(std::span(rows.ids, rows.count), ElementsAre(StrEq(Id), StrEq("another id")));
    EXPECT_THAT(std::span(rows.names, rows.count), ElementsAre(StrEq(Name), StrEq("Another")));
    EXPECT_THAT(std::span(rows.inTPM, rows.count), ElementsAre(true, false));
    EXPECT_THAT(std::span(rows.inZarn, rows.count), ElementsAre(true, true));
}

TEST_F(Extension, ComparisonHandsOutAllOrNothingWhenMemoryRunsOut)
{
    auto& account = Enrol();
    int failedHandOuts = 0;
    test::FailEachAllocation([&] {
        account.token = StoredToken();
        Comparison rows;
        const int result = rows.Run(Id, Name, Salt);
        failedHandOuts += result == 2 ? 1 : 0;
        EXPECT_EQ(rows.count, result >= 0 ? 1U : 0U);
        for (const void* array : std::initializer_list<const void*>{rows.ids, rows.names, rows.inTPM, rows.inZarn})
            EXPECT_EQ(array != nullptr, result == 0);
    });
    EXPECT_EQ(failedHandOuts, 6) << "four arrays and two texts";
}

TEST_F(Extension, SessionOutlivesTheCallAndOnlyItsTokenTellsOfSuccess)
{
    auto& account = Enrol();
    const Session session("self", "self", "self");
    ASSERT_EQ(session.result, 0);
    const auto open = processor.sessions.Find(session.token);
    ASSERT_TRUE(open);
    EXPECT_EQ(session.location, sim::RedfishService::SessionsPath + open->id + "/");

    account.active = false;
    EXPECT_THAT(Session(Id, Name, Salt), testing::FieldsAre(nullptr, nullptr, 2));

    const auto failed = testing::FieldsAre(testing::StrEq(""), testing::StrEq(""), 0);
    EXPECT_THAT(Session(Id, Name, "wrong salt"), failed);
    test::machine.isRoot = false;
    EXPECT_THAT(Session(Id, Name, Salt), failed);
}

TEST_F(Extension, RunningOutOfMemoryThrowsNothingAndFakesNoSuccess)
{
    const int failedRuns = test::FailEachAllocation([&] {
        accounts["7"] = {Id, Name, test::tokens::Token};
        SetFile(test::tokens::Image(test::tokens::Slot(Id)));
        EXPECT_NO_THROW({
            const Session session(Id, Name, test::tokens::Salt);
            if (!text::IsNullOrEmpty(session.token)) {
                EXPECT_TRUE(processor.sessions.Find(session.token));
                EXPECT_NE(File(), test::tokens::Image(test::tokens::Slot(Id))) << "the new token was not saved";
            }
        });
    });
    EXPECT_GT(failedRuns, 0);
}

TEST_F(Extension, WipesSaltPasswordAndTokensBeforeFreeingThem)
{
    std::set<std::string> secrets{Salt, Password};
    const auto step = [&](int result) {
        EXPECT_EQ(result, 0);
        for (const auto& [id, account] : accounts)
            secrets.insert(account.token);
    };

    // Not a reactivation, whose token passes through the JSON parser.
    const std::string freed = test::FreedDuring([&] {
        step(GenerateAppToken(Id, Name, Salt, User, Password));
        step(Session(Id, Name, Salt).result);
        step(Comparison().Run(Id, Name, Salt));
        step(DeleteAppTokenUsingCreds(Id, User, Password));
    });
    EXPECT_TRUE(text::Contains(freed, Name));
    EXPECT_THAT(secrets, SizeIs(5));
    for (const std::string& secret : secrets)
        EXPECT_FALSE(text::Contains(freed, secret)) << secret;
}

TEST_F(Extension, NoSecretReachesEitherLog)
{
    const test::Log log;
    std::set<std::string> secrets{Salt, Password, "wrong password", "wrong salt", Id};
    const auto step = [&](int result, int expected = 0) {
        EXPECT_EQ(result, expected);
        for (const auto& [id, account] : accounts)
            secrets.insert(account.token);
    };

    step(GenerateAppToken(Id, Name, Salt, User, Password));
    step(Session(Id, Name, Salt).result);
    step(Session(Id, Name, "wrong salt").result);
    step(Comparison().Run(Id, Name, Salt));
    step(ReactivateAppToken(Id, Name, Salt, User, Password));
    processor.appAccounts.knowsComputedTokens = false;
    step(Session(Id, Name, Salt).result);
    step(DeleteAppTokenUsingCreds(Id, User, "wrong password"), VQSRV_RC_AccessDenied);
    step(DeleteAppToken(Id, Name, Salt));
    for (const sim::HttpCall& call : TakeRequests())
        secrets.insert({call.Header("X-Auth-Token"), call.JsonText("AppToken").value_or("")});
    secrets.erase("");

    const std::string logs = log.Text() + test::disk.Read("/TSSCPP_Log.txt");
    EXPECT_THAT(logs, HasSubstr(R"(TPMLOG VNIC::RemoveAppToken(salt) : hostAppId:"XX1c9d", InfoMessage:"End")"));
    EXPECT_THAT(logs, HasSubstr("reactivated AppToken from Zarn " + std::string(28, '*')));
    EXPECT_THAT(logs, HasSubstr("new appToken saved successfully\n"));
    EXPECT_THAT(secrets, SizeIs(testing::Gt(12)));
    for (const std::string& secret : secrets)
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

} // namespace
