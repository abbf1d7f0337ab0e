#include <redozuzo/hostapp/GeneralUtil.hpp>

#include "simulator/HttpsServer.h"
#include "simulator/PciListing.h"
#include "support/Test.h"

#include <cstdlib>

namespace {

using namespace Zarn::UTIL;
using sim::Family;
using test::machine;
using test::processor;

constexpr const char* Id = "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d";
constexpr std::uint32_t Untouched = 55;

class Detection : public testing::Test {
protected:
    Detection() { ::unsetenv("VQS_VNIC_SERVICE_IP"); }

    /// The result, the type and the security state.
    static std::array<int, 3> Detect(const char* id = Id)
    {
        ZARN_TYPE type{Untouched};
        OXBY::CMD::GetStatus::SecurityState state{Untouched};
        const VQSRV_RC result = DetectZARN(id, type, state);
        return {result, static_cast<int>(type), static_cast<int>(state)};
    }

    static void Fit(Family family) { machine.pciListing = sim::PciListing(family); }

    const test::Log log;
};

TEST_F(Detection, AnIdOfTheWrongLengthTouchesNothing)
{
    EXPECT_THAT(Detect(Id + 1), ElementsAre(VQSRV_RC_InvalidParameter, Untouched, Untouched));
    EXPECT_EQ(machine.pciListingRuns, 0);
}

TEST_F(Detection, TheNewestFamilyIsKnownByItsIdsAlone)
{
    Fit(Family::Newest);
    std::string& listing = *machine.pciListing;
    std::transform(listing.begin(), listing.end(), listing.begin(), ::toupper);
    machine.pciListingStatus = 256;

    EXPECT_THAT(Detect(), ElementsAre(0, 7, 0));
    EXPECT_EQ(machine.pciListingRuns, 1);
    EXPECT_THAT(test::driver.openAttempts, IsEmpty());
    EXPECT_THAT(log.Text(),
                HasSubstr(R"(UTIL::DetectZARN : hostAppId:"XX1c9d", ErrorMessage:"pclose returned non-zero rc= 256")"));
}

TEST_F(Detection, TheOlderFamilyTellsItsGenerationAndStateOverTheChannel)
{
    Fit(Family::Older);
    processor.identity.generation = 6;
    processor.identity.securityState = 2;

    EXPECT_THAT(Detect(), ElementsAre(0, 6, 2));
    EXPECT_EQ(test::driver.OpenCount(), 0U);
}

TEST_F(Detection, OnlyAsksForTheStatusWhereTheProcessorDemandsSecurity)
{
    Fit(Family::Older);
    processor.identity.securityState = 5;

    EXPECT_THAT(Detect(), ElementsAre(0, 5, 5));
    EXPECT_THAT(processor.received,
                testing::Each(testing::Property(&sim::Packet::Command, sim::Processor::StatusCommand)));
}

TEST_F(Detection, AGenerationAbove7OverTheChannelLeavesTheFamily)
{
    Fit(Family::Older);
    processor.identity.generation = 8;

    EXPECT_THAT(Detect(), ElementsAre(0, 100, 3));
}

TEST_F(Detection, AFailingChannelEndsIt)
{
    const sim::HttpsServer server;
    server.BecomeDefaultService();
    Fit(Family::Older);
    processor.faults.OnAny().Always().Refuse(sim::Packet::BadRequest);

    EXPECT_THAT(Detect(), ElementsAre(VQSRV_RC_GeneralFailure, 100, 0));
    EXPECT_EQ(test::driver.OpenCount(), 0U);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(Detection, FallsBackToTheVirtualNicAfterTenListings)
{
    const sim::HttpsServer server;
    server.BecomeDefaultService();
    processor.identity.generation = 6;
    std::vector<sim::PciDevice> devices = sim::ProcessorPciDevices(Family::Newest);
    devices[0].subDevice = devices[1].subDevice = "0xffff";

    for (const auto& listing : {std::optional(sim::PciListing(devices)), {""}, {}}) {
        machine.pciListing = listing;
        machine.pciListingRuns = 0;
        EXPECT_EQ(test::Timed([] { EXPECT_THAT(Detect(), ElementsAre(0, 6, 0)); }), 90s);
        EXPECT_EQ(machine.pciListingRuns, 10);
    }
    EXPECT_EQ(processor.sessions.EverOpenedCount(), 0U);
    EXPECT_THAT(log.Text(), HasSubstr("esxcli returned empty output"));
    EXPECT_THAT(log.Text(), HasSubstr("popen() failed for /bin/esxcli"));
}

TEST_F(Detection, ReportsWhyTheVirtualNicCannotBeUsed)
{
    EXPECT_THAT(Detect(), ElementsAre(VQSRV_RC_VNICConnectFailure, 0, 0));
    machine.isRoot = false;
    EXPECT_THAT(Detect(), ElementsAre(VQSRV_RC_InsufficientPrivileges, 0, 0));
}

TEST_F(Detection, ReadsTheGenerationFromTheServiceRoot)
{
    const auto json = [](const char* body) { return sim::HttpReply::Json(200, body); };
    const auto product = [](const std::string& value, int status = 200) {
        return sim::HttpReply::Json(status, R"({"Oem":{"Vqs":{"Moniker":{"PRODGEN":)" + value + "}}}}");
    };
    const struct {
        sim::HttpReply reply;
        VQSRV_RC result;
        std::uint32_t type = Untouched;
        const char* message = "\"End\"";
    } cases[] = {
        {product(R"("Zarn-1 v9")"), 0, 1},
        {product(R"("07")"), 0, 7},
        {product(R"("Zarn 8")"), 0, 101},
        {product(R"("Zarn 18446744073709551621")"), 0, 101},
        {product(R"("Zarn 0")"), 0},
        {product(R"("Zarn")"), VQSRV_RC_InvalidData, Untouched, R"("Invalid PRODGEN" in the response.)"},
        {product("6"), VQSRV_RC_InvalidData, Untouched, R"("PRODGEN" not found)"},
        {json(R"({"Oem":{"Vqs":{}}})"), VQSRV_RC_InvalidData, Untouched, R"("Moniker" not found)"},
        {json(R"({"Oem":{"Vqs":[]}})"), VQSRV_RC_InvalidData, Untouched, R"("Vqs" not found)"},
        {json(R"({"Oem":"Vqs"})"), VQSRV_RC_InvalidData, Untouched, R"("Oem" not found)"},
        {json(R"(["Oem",{}])"), VQSRV_RC_InvalidData, Untouched, R"("Oem" not found)"},
        {json("null"), VQSRV_RC_InvalidDataFormat, Untouched, "GetJSON failed"},
        {json("{"), VQSRV_RC_InvalidDataFormat, Untouched, "GetJSON failed"},
        {{204, {}, ""}, VQSRV_RC_InvalidDataFormat, Untouched, "Response is not JSON Format"},
        {product(R"("6")", 201), VQSRV_RC_HttpErrorStatus, Untouched, "hostAppId:1c9d ERROR: Response not OK, 201"},
        {product(R"("6")", 401), VQSRV_RC_AccessDenied, Untouched, "ERROR: Get /redfish/v1 failed"},
    };

    const sim::HttpsServer server;
    server.BecomeDefaultService();
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.reply.body);
        processor.redfish.Route("GET", "/redfish/v1", [&](const sim::HttpCall&) { return expected.reply; });
        const std::size_t logged = log.Text().size();

        ZARN_TYPE type{Untouched};
        EXPECT_EQ(DetectZARNUsingVNIC(Id, type), expected.result);
        EXPECT_EQ(type, expected.type);
        EXPECT_THAT(log.Text().substr(logged), HasSubstr(expected.message));
    }
}

TEST(HardwareId, BelongsToTheFamilyThatHasAllFourIds)
{
    const IdList newest{"0x00aa", "0x00bb", "0x00cc", "0x0007"};
    const IdList older{"0x00aa", "0x00bb", "0x00cc", "0x0005"};
    const std::string_view whole = "PCI\\VEN_00AA&DEV_00bb&SUBSYS_000700CC";

    EXPECT_EQ(extractIDs(whole, newest, older), ZARN_NewestFamily);
    EXPECT_EQ(extractIDs("VEN_00AA&DEV_00BB&SUBSYS_00CC0005&REV_01", newest, older), ZARN_OlderFamily);
    EXPECT_EQ(extractIDs("VEN_00AA&DEV_00BB&SUBSYS_00070005", newest, older), ZARN_Unknown);
    EXPECT_EQ(extractIDs("DEV_00BB&SUBSYS_000700CC", newest, older), ZARN_Unknown);
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_EQ(extractIDs(whole.substr(0, length), newest, older), ZARN_Unknown) << length;
}

} // namespace
