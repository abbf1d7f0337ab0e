#include "support/Flash.h"

#include <redozuzo/commands/Scripting.h>
#include <redozuzo/commands/Status.hpp>
#include <redozuzo/hostapp/Components.h>

namespace {

using namespace test;

void Store(const char* path, const sim::Bytes& bytes)
{
    disk.Write(path, sim::ToText(bytes));
}

int IsNewerForm(const sim::Bytes& bytes)
{
    return isFwpkg20(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(Components, TheFirstWholeHeaderTellsThePackageForm)
{
    const sim::Package newer{.flags = 0x8000};
    const sim::Package older{.flags = ~0x8000U, .payload = newer.Component()};
    const sim::Packet header{newer.Component()};

    EXPECT_EQ(IsNewerForm(newer.Signed()), 1);
    EXPECT_EQ(IsNewerForm(older.Signed()), 0);
    EXPECT_EQ(IsNewerForm(header.Slice(0, 32)), 1);
    EXPECT_EQ(IsNewerForm(header.Slice(0, 31)), 0);
    EXPECT_EQ(IsNewerForm(sim::Packet(header).Put8(7, ' ').bytes), 0);
    EXPECT_EQ(isFwpkg20(header.bytes.data(), -1), 0);
    EXPECT_EQ(isFwpkg20(nullptr, 100), 0);
}

class ComponentsOnGeneration : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(, ComponentsOnGeneration, testing::Values(4, 5));

TEST_P(ComponentsOnGeneration, FlashesAPackageFromOneFileOrTwo)
{
    processor.identity.generation = static_cast<std::uint8_t>(GetParam());
    const sim::Package package{.payload = Pattern(100000)};
    Store("/whole", package.Signed());
    Store("/signature", package.Signature());
    Store("/component", package.Component());

    EXPECT_LT(Timed([] { EXPECT_EQ(uploadComponent(nullptr, "whole", "first.bin", 0), 0); }), 45s);
    EXPECT_EQ(uploadComponent("", "whole", "second.bin", 0), 0);
    EXPECT_EQ(uploadComponent("signature", "component", "third.bin", 0x81), 0);

    ASSERT_THAT(processor.flash.updates, SizeIs(3));
    for (const Engine::Update& update : processor.flash.updates)
        EXPECT_EQ(update.image, package.Signed());
    EXPECT_EQ(processor.flash.updates[2].fileName, "third.bin");
    EXPECT_EQ(processor.flash.updates[2].dispatchFlags, 0x81U);
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST(Components, WaitsForTheRebootThatAPackageCauses)
{
    Store("/package", sim::Package{.version = "2.10 (06/01/2024)", .flags = sim::Package::Reboots}.Signed());
    const Log log;

    EXPECT_THAT(Timed([] { EXPECT_EQ(uploadComponent(nullptr, "package", "name", 0), 0); }),
                testing::AllOf(testing::Ge(30s + 45s + 10s), testing::Lt(90s)));
    EXPECT_EQ(Zarn::GetFirmwareVersionString(nullptr), "Zarn 5 version 2.10 (06/01/2024)");
    EXPECT_THAT(log.Text(), HasSubstr("SecureFlash: Status = Updating firmware\n"));
    EXPECT_THAT(log.Text(), HasSubstr("SecureFlash: Progress = 100%\n"));

    processor.flash.failWith = 1;
    EXPECT_LT(Timed([] { EXPECT_EQ(uploadComponent(nullptr, "package", "name", 0), 1); }), 45s);

    processor.flash.failWith.reset();
    processor.resets.downtime = 24h;
    EXPECT_EQ(uploadComponent(nullptr, "package", "name", 0), 0);
    EXPECT_TRUE(processor.IsDown());
}

TEST(Components, WaitsNoLongerForTheRebootWithASession)
{
    const PELL::Initializer initializer;
    initiate_credentials(sim::Sessions::User, sim::Sessions::Password);
    Store("/package", sim::Package{.flags = sim::Package::Reboots}.Signed());
    const auto upload = [] { EXPECT_EQ(uploadComponent(nullptr, "package", "name", 0), 0); };

    EXPECT_THAT(Timed(upload), testing::AllOf(testing::Ge(30s + 45s + 10s), testing::Lt(90s)));
    processor.resets.downtime = 24h;
    EXPECT_THAT(Timed(upload), testing::AllOf(testing::Ge(30s + 180s), testing::Lt(30s + 183s)));
}

TEST(Components, RefusesWhatItCannotLoad)
{
    Store("/package", sim::Package().Signed());
    Store("/junk", Pattern(5000));

    EXPECT_EQ(uploadComponent(nullptr, "missing", "name", 0), 2);
    EXPECT_EQ(uploadComponent("missing", "package", "name", 0), 2);
    EXPECT_EQ(uploadComponent(nullptr, "junk", "name", 0), 2);
    EXPECT_THAT(TakeFlashOperations(), IsEmpty());
}

TEST(Components, RefusesAProcessorThatIsMissingOrTooOld)
{
    Store("/package", sim::Package().Signed());
    const auto nodes = std::exchange(driver.nodes, {});
    EXPECT_EQ(uploadComponent(nullptr, "package", "name", 0), 2);

    driver.nodes = nodes;
    processor.identity.generation = 3;
    EXPECT_EQ(uploadComponent(nullptr, "package", "name", 0), 2);
    EXPECT_THAT(TakeFlashOperations(), IsEmpty());
}

TEST(Components, AMissingArgumentTouchesNothing)
{
    for (const char* missing : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(uploadComponent("signature", missing, "name", 0), 3);
        EXPECT_EQ(uploadComponent("signature", "component", missing, 0), 3);
        EXPECT_EQ(downloadComponent(missing, "copy"), 3);
        EXPECT_EQ(downloadComponent("file", missing), 3);
    }
    EXPECT_THAT(driver.openAttempts, IsEmpty());
}

TEST(Components, DownloadsARepositoryFile)
{
    processor.repository.files["file"] = Pattern(5000);
    EXPECT_EQ(downloadComponent("file", "copy"), 0);
    EXPECT_EQ(disk.Read("/copy"), sim::ToText(Pattern(5000)));
    EXPECT_EQ(downloadComponent("missing", "copy"), 1);
    EXPECT_EQ(driver.OpenCount(), 0U);
}

} // namespace
