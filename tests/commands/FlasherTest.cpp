#include "support/Flash.h"
#include "support/ReadyChannel.h"

#include <redozuzo/commands/Flash.hpp>
#include <redozuzo/commands/Flasher.hpp>

namespace {

using namespace test;
using testing::StartsWith;
using enum Engine::Operation;

constexpr const char* Untracked = "Failed to determine progress of device flash operation. Please examine server's "
                                  "Integrated Event Ledger (IEL) to verify the flash result.";

struct RecordingFlasher : Zarn::SecureFlash::Flasher {
    using Flasher::Flasher;

    void ReportStatus(const char* status) override { statuses.emplace_back(status); }
    void ReportProgress(int percent) override { progress.push_back(percent); }

    std::vector<std::string> statuses;
    std::vector<int> progress;
};

class Flasher : public testing::Test {
protected:
    /// A signed package of exactly this size.
    static sim::Bytes PackageOf(std::size_t size)
    {
        return sim::Package{.payload = Pattern(size - sim::Package{.payload = {}}.Signed().size())}.Signed();
    }

    bool Flash()
    {
        const Zarn::SecureFlash::Image image(package.data(), package.size());
        return flasher.FlashImage(&image);
    }

    /// How long it takes to lose track of an update. The engine must have been left alone, and is reset here.
    sim::Duration TimeToLoseTrack()
    {
        const sim::Duration time = Timed([&] { EXPECT_FALSE(Flash()); });
        EXPECT_STREQ(flasher.GetErrorMessage(), Untracked);
        EXPECT_TRUE(flasher.WasFlashStarted());
        EXPECT_THAT(TakeFlashOperations(), ElementsAre(Open, QueryHandler, Upload, Dispatch, QueryHandler));
        Zarn::ResetDeviceFlashHandler(&channel, nullptr);
        Zarn::ResetDeviceFlash(&channel);
        TakeFlashOperations();
        return time;
    }

    Engine& engine = processor.flash;
    ReadyChannel channel;
    RecordingFlasher flasher{&channel};
    sim::Bytes package = PackageOf(10000);
};

TEST_F(Flasher, UploadsStartsAndWatchesAnUpdate)
{
    engine.writeTime = 10s;
    flasher.SetDispatchFlags(0x40);
    flasher.SetComponentFileName(std::string("firmware.bin").c_str());
    ASSERT_TRUE(Flash());

    ASSERT_THAT(engine.updates, SizeIs(1));
    EXPECT_EQ(engine.updates[0].image, package);
    EXPECT_EQ(engine.updates[0].fileName, "firmware.bin");
    EXPECT_EQ(engine.updates[0].dispatchFlags, 0x40U);
    EXPECT_THAT(TakeFlashOperations(),
                ElementsAre(Open, QueryHandler, Upload, Dispatch, QueryHandler, ResetHandler, Close));
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(3s, 3s, 3s, 3s));

    EXPECT_THAT(flasher.progress, ElementsAre(0, 20, 40, 61, 81, 100, 0, 30, 60, 90, 100));
    EXPECT_THAT(flasher.statuses, ElementsAre("Starting firmware update session", "Uploading image",
                                              "Flasher::StartFlashing start", "Starting firmware update",
                                              "Flasher::StartFlashing end", "Flasher::WaitForFlashToFinish start",
                                              "Updating firmware", "Firmware update completed successfully",
                                              "Flasher::WaitForFlashToFinish end\n", "Ending firmware update session"));
    EXPECT_EQ(flasher.GetErrorMessage(), nullptr);
    EXPECT_TRUE(flasher.WasFlashStarted());
}

TEST_F(Flasher, ReportsAnUploadInStepsOfThreePercent)
{
    // Large enough for a hundred times an offset to overflow 32 bits.
    engine.keepImages = processor.keepRequests = false;
    const sim::Bytes image(2048 * 11000, 'V');
    processor.faults.On(Engine::Command).Always().Answer(FlashAnswer(0));
    ASSERT_TRUE(flasher.UploadImage(image.data(), static_cast<int>(image.size())));

    ASSERT_THAT(flasher.progress, SizeIs(35));
    for (std::size_t i = 0; i < 34; ++i)
        EXPECT_EQ(flasher.progress[i], 3 * i);
}

TEST_F(Flasher, ExplainsWhyAnUpdateDidNotStartAndCleansUp)
{
    constexpr const char* InProgress = "Another flash operation is already in progress.";
    constexpr const char* NotAvailable = "Device flash is not available.";
    const struct {
        Engine::Operation failing;
        std::uint32_t result;
        std::uint32_t value;
        const char* message;
        std::vector<std::uint32_t> operations;
    } cases[] = {
        {Open, 1, 0, InProgress, {Open}},
        {Open, 2, 0, InProgress, {Open}},
        {Open,
         3,
         0,
         "A newer version of the management processor firmware is required to perform this operation.",
         {Open}},
        {Open, 0xFFFFFFFF, 0, NotAvailable, {Open}},
        {QueryHandler, 1, 0, "Unable to query device flash status.", {Open, QueryHandler, Close}},
        {QueryHandler, 0, 4, NotAvailable, {Open, QueryHandler, Close}},
        {Upload, 1, 0, "Failed to upload device firmware image.", {Open, QueryHandler, Upload, ResetHandler, Close}},
        {Dispatch,
         1,
         0,
         "Failed to begin firmware update. The most likely cause is an invalid image.",
         {Open, QueryHandler, Upload, Dispatch, ResetHandler, Close}},
    };
    ASSERT_TRUE(Flash());
    TakeFlashOperations();

    for (const auto& [failing, result, value, message, operations] : cases) {
        OnFlash(failing, failing == QueryHandler ? Engine::StateValue : 0U).Answer(FlashAnswer(result, value));
        EXPECT_FALSE(Flash());
        EXPECT_STREQ(flasher.GetErrorMessage(), message);
        EXPECT_EQ(TakeFlashOperations(), operations) << message;
        EXPECT_EQ(flasher.statuses.back(), "Ending firmware update session");
        EXPECT_FALSE(flasher.WasFlashStarted() || engine.HasSession()) << message;
    }
}

TEST_F(Flasher, AnImageThatIsEmptyOrDamagedIsNotFlashed)
{
    EXPECT_FALSE(flasher.FlashImage(nullptr));
    EXPECT_THAT(flasher.progress, ElementsAre(0, 100));
    EXPECT_THAT(TakeFlashOperations(), Not(testing::Contains(Upload)));

    EXPECT_FALSE(flasher.FlashImage(package.data(), -1));
    EXPECT_THAT(flasher.GetErrorMessage(), StartsWith("Failed to upload"));

    package.back() ^= 1;
    EXPECT_FALSE(Flash());
    EXPECT_THAT(flasher.GetErrorMessage(), StartsWith("Failed to begin"));
}

TEST_F(Flasher, ResetsAHandlerThatAnEarlierUpdateLeftBehind)
{
    for (const sim::Duration elapsed : {1s, 60s}) {
        ASSERT_TRUE(flasher.OpenSession() && flasher.UploadImage(package.data(), 10000) && flasher.StartFlashing());
        Zarn::ResetDeviceFlash(&channel);
        machine.clock.Advance(elapsed);
        EXPECT_TRUE(Flash());
    }
}

TEST_F(Flasher, ExplainsAFailedUpdateByItsErrorCode)
{
    const auto expectFailure = [&](std::uint32_t code, const char* message) {
        EXPECT_FALSE(Flash());
        EXPECT_STREQ(flasher.GetErrorMessage(), message);
        EXPECT_EQ(flasher.GetFlashErrorCode(), code);
        EXPECT_TRUE(flasher.WasFlashStarted() && engine.HandlerState() == Engine::Idle && !engine.HasSession());
    };
    engine.failWith = 43;
    expectFailure(43, "This firmware is already queued for installation. You must reboot to complete the flash "
                      "process before running this component again.");
    OnFlash(QueryHandler, Engine::ErrorValue).Answer(FlashAnswer(1, 43));
    expectFailure(0, "Device flash has failed.");
    engine.failWith = 0xFFFFFFFF;
    expectFailure(0, "Device flash has failed.");
    engine.failWith = 7;
    expectFailure(7, "Device flash has failed.");

    // A handler that has gone idle has finished too.
    OnFlash(QueryHandler, Engine::StateValue).After(2).Answer(FlashAnswer(0, Engine::Idle));
    EXPECT_TRUE(Flash());
    EXPECT_EQ(flasher.GetErrorMessage(), nullptr);
    EXPECT_EQ(flasher.GetFlashErrorCode(), 0U);
}

TEST_F(Flasher, GivesUpOnAnUpdateThatStandsStillOrTakesTooLong)
{
    engine.stuckAt = 40; // reached after 12 seconds
    EXPECT_EQ(TimeToLoseTrack(), 12s + 3003s);
    engine.stuckAt = 99;
    EXPECT_EQ(TimeToLoseTrack(), 5403s);

    engine.stuckAt = 40;
    flasher.SetMaximumTimeBetweenUpdates(0);
    flasher.SetMaximumTotalFlashTime(4000);
    EXPECT_EQ(TimeToLoseTrack(), 4002s);
}

TEST_F(Flasher, LosesTrackWhenAQueryFailsOrIsCutShort)
{
    OnFlash(QueryHandler, Engine::StateValue).After(2).Truncate(32);
    EXPECT_EQ(TimeToLoseTrack(), 6s);
    OnFlash(QueryHandler, Engine::PercentValue).Answer(FlashAnswer(1));
    EXPECT_EQ(TimeToLoseTrack(), 3s);
}

} // namespace
