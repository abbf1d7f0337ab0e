#include "support/HostApplications.h"

#include <redozuzo/hostapp/Accounts.hpp>

namespace {

using namespace Zarn::VNIC;
using sim::HttpReply;
using test::processor;

const std::string Collection = sim::AppAccounts::Path;
const std::string Listing = Collection + "?$expand=.";
const std::string Recreate = Collection + "7/Actions/VqsZarnAppAccount.RecreateAccount/";
const std::string LogInCall = "POST /redfish/v1/SessionService/Sessions/";

/// A host-application id with this ending.
std::string IdEnding(const std::string& end)
{
    return std::string(36 - end.size(), '0') + end;
}

std::string LogOutCall(int session)
{
    return "DELETE /redfish/v1/SessionService/Sessions/session" + std::to_string(session) + "/";
}

class Accounts : public test::HostApplications {
protected:
    void TearDown() override { EXPECT_EQ(processor.sessions.OpenCount(), 0U) << "a session was left open"; }

    static VQSRV_RC Register() { return GenerateAndSaveAppToken(Id, Name, Salt, User, Password); }
    static VQSRV_RC Reactivate() { return ReactivateAppToken(Id, Name, Salt, User, Password); }

    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        for (const sim::HttpCall& call : TakeRequests())
            calls.push_back(call.method + " " + call.target);
        return calls;
    }

    const LoginOptions asUser{.userName = User, .password = Password};
    const LoginOptions withToken{.salt = Salt, .useSalt = true};
};

TEST_F(Accounts, IncompleteArgumentsTouchNeitherSide)
{
    Enrol();
    bool registered = false;
    std::vector<AppIdComparisonInfo> rows(1);
    const auto* const shortId = Id + 1;

    const VQSRV_RC results[] = {
        GenerateAndSaveAppToken(shortId, Name, Salt, User, Password),
        GenerateAndSaveAppToken(Id, "", Salt, User, Password),
        GenerateAndSaveAppToken(Id, Name, "", User, Password),
        ReactivateAppToken(Id, Name, "", User, Password),
        ReactivateAppToken(Id, Name, Salt, "", Password),
        IsHostAppRegisteredWithTPMAndZarn(Id, "", asUser, registered),
        CompareAppIds(shortId, Name, Salt, rows),
        CompareAppIds(Id, "", Salt, rows),
        CompareAppIds(Id, Name, "", rows),
        RemoveAppToken(Id, Name, ""),
        RemoveAppToken(Id, "", Salt),
        RemoveAppTokenWithCreds(shortId, User, Password),
        RemoveAppTokenWithCreds(Id, User, ""),
    };
    EXPECT_THAT(results, testing::Each(VQSRV_RC_InvalidParameter));
    EXPECT_THAT(rows, SizeIs(1));
    EXPECT_THAT(TakeRequests(), IsEmpty());
    EXPECT_EQ(StoredToken(), Token);
}

TEST_F(Accounts, ListingKeepsWholeMembersInTheOrderOfTheirIds)
{
    Answer("GET", Listing, HttpReply::Json(200, R"({"Members":[
        {"Id":"9","HostAppId":"early","HostAppName":"overwritten"},
        {"Id":"8","HostAppId":"nameless"}, {"Id":7,"HostAppId":"x","HostAppName":"x"}, "text", null, [],
        {"Id":"10","HostAppId":"a","HostAppName":"A"},
        {"Id":"9","HostAppId":"b","HostAppName":"B"}]})"));

    std::vector<AppIdAndName> apps{{"kept", "Kept"}};
    ASSERT_EQ(GetAppIdsFromZARN(Id, Name, asUser, apps), VQSRV_RC_Success);
    EXPECT_THAT(apps, ElementsAre(AppIdAndName("kept", "Kept"), AppIdAndName("a", "A"), AppIdAndName("b", "B")));
}

TEST_F(Accounts, ListingRefusesWhatIsNoCollection)
{
    const std::pair<HttpReply, VQSRV_RC> cases[] = {
        {HttpReply::Json(206, R"({"Members":[]})"), VQSRV_RC_Success},
        {HttpReply::Json(207, R"({"Members":[]})"), VQSRV_RC_HttpErrorStatus},
        {HttpReply::Json(500, R"({"Members":[]})"), VQSRV_RC_HttpErrorStatus},
        {{207, {{"Content-Type", "text/plain"}}, R"({"Members":[]})"}, VQSRV_RC_InvalidDataFormat},
        {HttpReply::Json(200, R"({"Members":[)"), VQSRV_RC_InvalidDataFormat},
        {HttpReply::Json(200, R"({"Members":{}})"), VQSRV_RC_InvalidData},
        {HttpReply::Json(200, R"(["Members",[]])"), VQSRV_RC_InvalidData},
        {HttpReply::Json(200, "42"), VQSRV_RC_InvalidData},
    };
    for (const auto& [reply, result] : cases) {
        Answer("GET", Listing, reply);
        AppAccountMap listed;
        EXPECT_EQ(GetAppAccountIdsFromZARN(Id, asUser, listed), result) << reply.status << reply.body;
    }
}

TEST_F(Accounts, AnAccountIsFoundByTheLastFourCharactersOfItsId)
{
    for (const auto& [accountsId, found] : std::map<std::string, bool>{
             {IdEnding("1c9d"), true}, {"1c9d", true}, {IdEnding("1C9D"), false}, {"c9d", false}, {"", false}}) {
        accounts["1"] = {accountsId, "any name"};
        bool exists = !found;
        EXPECT_EQ(AppIdExistsInZARN(Id, Name, asUser, exists), VQSRV_RC_Success);
        EXPECT_EQ(exists, found) << accountsId;
    }
}

TEST_F(Accounts, RegistrationCreatesTheAccountAndStoresItsToken)
{
    ASSERT_EQ(GenerateAndSaveAppToken(Id, R"(say "\")", Salt, User, Password), VQSRV_RC_Success);

    EXPECT_EQ(processor.redfish.Received().at(4).body,
              R"({"HostAppName":"say \"\\\"","HostAppId":")" + std::string(Id) + R"("})");
    EXPECT_THAT(TakeCalls(), ElementsAre(LogInCall, "GET " + Listing, LogOutCall(1), LogInCall, "POST " + Collection,
                                         LogOutCall(2)));
    ASSERT_THAT(accounts, SizeIs(1));
    EXPECT_EQ(StoredToken(), accounts.begin()->second.token);
}

TEST_F(Accounts, RegistrationStopsWhenEitherSideKnowsTheApplication)
{
    Enrol();
    EXPECT_EQ(Register(), VQSRV_RC_AppIdAlreadyRegistered);
    accounts.clear();
    EXPECT_EQ(Register(), VQSRV_RC_AppIdPresentInTPM);
    EXPECT_EQ(StoredToken(), Token);
    Enrol();
    SetFile("");
    EXPECT_EQ(Register(), VQSRV_RC_AppIdPresentInZarn);
    EXPECT_THAT(TakeCalls(), Not(testing::Contains("POST " + Collection)));
}

TEST_F(Accounts, FailedRegistrationStoresNothing)
{
    EXPECT_EQ(GenerateAndSaveAppToken(Id, Name, Salt, User, "wrong"), VQSRV_RC_AccessDenied);

    const auto reply = [](int status, const char* type, const char* token) {
        return HttpReply{status, {{"Content-Type", type}, {"x-auth-apptoken", token}}, "{}"};
    };
    const std::pair<HttpReply, VQSRV_RC> cases[] = {
        {reply(409, "application/json", Token), VQSRV_RC_HttpErrorStatus},
        {reply(207, "application/json", Token), VQSRV_RC_HttpErrorStatus},
        {reply(201, "text/html", Token), VQSRV_RC_InvalidDataFormat},
        {reply(201, "application/json", "short"), VQSRV_RC_InvalidSize},
        {HttpReply::Json(201, "{}"), VQSRV_RC_NotFound},
    };
    for (const auto& [answer, result] : cases) {
        Answer("POST", Collection, answer);
        EXPECT_EQ(Register(), result);
    }

    test::machine.isRoot = false;
    EXPECT_EQ(Register(), VQSRV_RC_InsufficientPrivileges);
    EXPECT_THAT(File(), IsEmpty());
}

TEST_F(Accounts, ReactivationMendsARegistrationWhoseTokenWasNotStored)
{
    const auto routes = std::exchange(test::machine.tpmRoutes, {});
    EXPECT_EQ(Register(), VQSRV_RC_ExceptionCaught);
    EXPECT_EQ(Reactivate(), VQSRV_RC_ExceptionCaught);
    test::machine.tpmRoutes = routes;
    EXPECT_EQ(Register(), VQSRV_RC_AppIdPresentInZarn);

    ASSERT_EQ(Reactivate(), VQSRV_RC_Success);
    bool registered = false;
    EXPECT_EQ(IsHostAppRegisteredWithTPMAndZarn(Id, Name, withToken, registered), VQSRV_RC_Success);
    EXPECT_TRUE(registered);
}

TEST_F(Accounts, ReactivationRecreatesTheAccountWithThisIdAndName)
{
    accounts["1"] = {IdEnding("1c9d"), "zarnrest"};
    accounts["2"] = {IdEnding("3a52"), Name};
    EXPECT_EQ(Reactivate(), VQSRV_RC_AppIdPresentInZarn);

    const auto& account = Enrol();
    TakeRequests();
    ASSERT_EQ(ReactivateAppToken(Id, Name, "new salt", User, Password), VQSRV_RC_Success);
    EXPECT_THAT(TakeCalls(), ElementsAre(LogInCall, "GET " + Listing, "POST " + Recreate, LogOutCall(2)));
    EXPECT_NE(account.token, Token);
    EXPECT_EQ(StoredToken("new salt"), account.token);
}

TEST_F(Accounts, RecreatedTokenIsTheLastArgumentOfItsLength)
{
    const auto messages = [](const std::string& list) { return R"({"error":{"@Message.ExtendedInfo":)" + list + "}}"; };
    const auto text = [](std::size_t length, char c) { return '"' + std::string(length, c) + '"'; };
    const std::pair<std::string, VQSRV_RC> cases[] = {
        {"{", VQSRV_RC_InvalidDataFormat},
        {"[]", VQSRV_RC_InvalidData},
        {R"({"error":[]})", VQSRV_RC_InvalidData},
        {messages("{}"), VQSRV_RC_InvalidData},
        {messages(R"([{"MessageArgs":)" + text(32, 'a') + "}]"), VQSRV_RC_NotFound},
        {messages(R"([{"MessageArgs":[)" + text(31, 'a') + "," + text(33, 'a') + "," + std::string(32, '1') + "]}]"),
         VQSRV_RC_NotFound},
        {messages(R"([{"MessageArgs":[)" + text(32, 'a') + R"(]},3,{"MessageArgs":[)" + text(32, 'b') + "," +
                  text(32, 'c') + R"(,"x"]},{}])"),
         VQSRV_RC_Success},
    };
    Enrol();
    for (const auto& [body, result] : cases) {
        Answer("POST", Recreate, HttpReply::Json(200, body));
        EXPECT_EQ(Reactivate(), result) << body;
        EXPECT_EQ(StoredToken(), result == VQSRV_RC_Success ? std::string(32, 'c') : Token);
    }
}

TEST_F(Accounts, AccountIdThatCouldLeaveItsPathIsNeverSent)
{
    using namespace std::string_literals;
    for (const std::string& accountId :
         {""s, "."s, ".."s, "../../Accounts/1"s, "7?x"s, "7#"s, "%2e%2e"s, "7 x"s, "7\r\nX:"s, "7\0x"s, "7\x7F"s}) {
        SCOPED_TRACE(testing::PrintToString(accountId));
        accounts = {{accountId, {Id, Name}}};
        EXPECT_EQ(Reactivate(), VQSRV_RC_InvalidData);
        EXPECT_EQ(RemoveAppTokenZARN(Id, Name, asUser), VQSRV_RC_InvalidData);
        EXPECT_EQ(RemoveAppTokenZARN(Id, asUser), VQSRV_RC_InvalidData);
        EXPECT_THAT(TakeCalls(), testing::Each(testing::AnyOf(HasSubstr("/SessionService/"), "GET " + Listing)));
    }

    accounts = {{"a.b_c-..", {Id, Name}}};
    EXPECT_EQ(RemoveAppTokenZARN(Id, asUser), VQSRV_RC_Success);
    EXPECT_THAT(accounts, IsEmpty());
}

TEST_F(Accounts, ComparisonListsTheTokenFileAndThenTheAccountsLeftOver)
{
    Enrol();
    const std::string twin = IdEnding("1c9d");
    ASSERT_EQ(SaveAppToken(twin.c_str(), Token, Salt), VQSRV_RC_Success);
    accounts["1"] = {IdEnding("3a52"), "Agent"};
    accounts["8"] = {IdEnding("ff1c9d"), "Second"};

    // No save puts another application's id into this file, but its third slot may hold one all the same.
    std::string image = File();
    SetFile(image.replace(78 + 2 * 68, 36, IdEnding("63e1")));

    std::vector<AppIdComparisonInfo> rows(2);
    ASSERT_EQ(CompareAppIds(Id, Name, Salt, rows), VQSRV_RC_Success);
    const auto row = [](const std::string& id, const char* name, bool inTPM, bool inZarn) {
        return testing::FieldsAre(vqstl::CStrA(std::string_view(id)), name, inTPM, inZarn);
    };
    EXPECT_THAT(rows, ElementsAre(row(Id, Name, true, true), row(twin, Name, true, true),
                                  row(IdEnding("63e1"), "NA", true, false), row(IdEnding("3a52"), "Agent", false, true),
                                  row(IdEnding("ff1c9d"), "Second", false, true)));

    accounts["7"].active = false;
    EXPECT_EQ(CompareAppIds(Id, Name, Salt, rows), VQSRV_RC_InactiveAppAccount);
    EXPECT_THAT(rows, IsEmpty());
}

TEST_F(Accounts, ApplicationRemovesItselfInOneSession)
{
    accounts["1"] = {IdEnding("1c9d"), "Namesake"};
    Enrol();
    ASSERT_EQ(RemoveAppToken(Id, Name, Salt), VQSRV_RC_Success);
    EXPECT_THAT(TakeCalls(), ElementsAre(LogInCall, "GET " + Listing, "DELETE " + Collection + "7/", LogOutCall(1)));
    EXPECT_THAT(accounts, ElementsAre(testing::Key("1")));
    EXPECT_THAT(StoredToken(), IsEmpty());

    Enrol();
    accounts.erase("1");
    EXPECT_EQ(RemoveAppToken(Id, withToken), VQSRV_RC_Success) << "without its name";
    EXPECT_THAT(accounts, IsEmpty());
}

TEST_F(Accounts, UserRemovesTheFirstAccountWithTheShortKey)
{
    accounts["1"] = {IdEnding("1c9d"), "Namesake"};
    Enrol();
    ASSERT_EQ(RemoveAppTokenWithCreds(Id, User, Password), VQSRV_RC_Success);
    EXPECT_THAT(TakeCalls(), ElementsAre(LogInCall, "GET " + Listing, LogOutCall(1), LogInCall,
                                         "DELETE " + Collection + "1/", LogOutCall(2)));
    EXPECT_THAT(accounts, ElementsAre(testing::Key("7")));
    EXPECT_THAT(StoredToken(), IsEmpty());

    accounts.clear();
    EXPECT_EQ(RemoveAppTokenZARN(Id, asUser), VQSRV_RC_Success) << "no account counts as removed";
}

TEST_F(Accounts, WrongPasswordRemovesNothing)
{
    Enrol();
    EXPECT_EQ(RemoveAppTokenWithCreds(Id, User, "wrong"), VQSRV_RC_AccessDenied);
    EXPECT_EQ(RemoveAppToken(Id, Name, {.userName = "nobody", .password = Password}), VQSRV_RC_AccessDenied);
    EXPECT_EQ(StoredToken(), Token);
    EXPECT_THAT(accounts, SizeIs(1));
}

TEST_F(Accounts, TokenIsClearedAfterAnyOtherFailure)
{
    const auto expectCleared = [&](VQSRV_RC result, const char* when) {
        EXPECT_EQ(result, VQSRV_RC_Success) << when;
        EXPECT_THAT(StoredToken(), IsEmpty()) << when;
        EXPECT_THAT(accounts, SizeIs(1)) << when;
        Enrol();
    };

    Enrol().token = std::string(32, 'f');
    expectCleared(RemoveAppToken(Id, Name, Salt), "the token is refused");
    expectCleared(RemoveAppToken(Id, Name, "wrong salt"), "the salt is wrong");

    Answer("DELETE", Collection + "*", {204, {}, ""});
    EXPECT_EQ(RemoveAppTokenZARN(Id, asUser), VQSRV_RC_InvalidDataFormat);
    expectCleared(RemoveAppTokenWithCreds(Id, User, Password), "the reply is not JSON");

    test::machine.connectsTimeOut = true;
    expectCleared(RemoveAppTokenWithCreds(Id, User, Password), "the processor is out of reach");

    SetFile("damaged");
    EXPECT_EQ(RemoveAppToken(Id, Name, Salt), VQSRV_RC_ParseBlobError);
}

} // namespace
