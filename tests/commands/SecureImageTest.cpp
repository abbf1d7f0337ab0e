#include "support/Test.h"

#include <redozuzo/commands/SecureImage.hpp>

namespace {

using namespace test;
using Zarn::SecureFlash::Image;
using Zarn::SecureFlash::ImageFile;

constexpr std::size_t TargetsAt = 160 + 1024;
constexpr std::size_t InstructionsAt = TargetsAt + 4 + 16;

sim::Bytes Payload(const Image& image)
{
    return {image.GetPayloadBuffer(), image.GetPayloadBuffer() + image.GetPayloadSize()};
}

void ExpectEmpty(const Image& image)
{
    EXPECT_FALSE(image.GetImageBuffer() || image.GetSignature() || image.GetHeader() || image.GetSubTarget() ||
                 image.GetTargets() || image.GetInstructions() || image.GetPayloadBuffer());
    EXPECT_FALSE(image.GetFlags() || image.GetDeviceType() || image.GetTarget(0));
    EXPECT_EQ(image.GetImageSize() | image.GetSignatureSize() | image.GetPayloadSize(), 0U);
    EXPECT_EQ(image.GetFlagBits() | image.GetTargetCount(), 0U);
    EXPECT_EQ(image.GetName() + image.GetVersionString(), "");
}

TEST(SecureImage, LocatesEveryPartAtAnyAlignment)
{
    sim::Package package{.version = "2.80 Jan 22 2021", .flags = 0x80008001, .targets = 256, .certificates = 2};
    for (const char* lineEnd : {"\r\n", "\n", "\n\r\n", ""}) {
        package.lineEnd = lineEnd;
        const sim::Bytes bytes = package.Signed();
        const std::uint8_t* const header = bytes.data() + package.Signature().size();
        const Log log;
        const Image image(bytes.data(), bytes.size());

        EXPECT_EQ(image.GetImageBuffer(), bytes.data());
        EXPECT_EQ(image.GetImageSize(), bytes.size());
        EXPECT_EQ(image.GetSignature(), bytes.data());
        EXPECT_EQ(image.GetSignatureSize(), package.Signature().size());
        ASSERT_EQ(image.GetHeader(), header);
        EXPECT_EQ(image.GetFlags(), header + 28);
        EXPECT_EQ(image.GetSubTarget(), header + 160);
        EXPECT_EQ(image.GetTargets(), header + TargetsAt);
        EXPECT_EQ(image.GetInstructions(), header + TargetsAt + 4 + 256 * 16);
        EXPECT_EQ(Payload(image), package.payload);

        EXPECT_EQ(image.GetName(), "Zarn 5 firmware");
        EXPECT_EQ(image.GetVersion().ToString(), "2.80 (01/22/2021)");
        EXPECT_EQ(image.GetFlagBits(), 0x80008001);
        EXPECT_EQ(std::uint32_t{image.GetDeviceType()->Data1}, 0xD0D0D0D0);
        EXPECT_EQ(std::uint16_t{image.GetTarget(254)->Data3}, 0xFFFF);
        EXPECT_TRUE(image.GetTarget(255) && !image.GetTarget(256) && !image.GetTarget(-1));
        EXPECT_THAT(log.Text(), HasSubstr("SecureFlash: Target 02 = 02020202-0202-0202-0202-020202020202\n"));
    }
}

TEST(SecureImage, NeedsNeitherSignatureNorPayloadNorTerminatedTexts)
{
    const sim::Package package{.name = std::string(64, 'n'), .version = std::string(32, 'v'), .payload = {}};
    const sim::Bytes bytes = package.Component();
    const Image image(bytes.data(), bytes.size());

    EXPECT_EQ(image.GetHeader(), bytes.data());
    EXPECT_EQ(image.GetSignature(), nullptr);
    EXPECT_EQ(image.GetSignatureSize(), 0U);
    EXPECT_EQ(image.GetPayloadSize(), 0U);
    EXPECT_EQ(image.GetName().view(), package.name);
    EXPECT_EQ(image.GetVersionString().view(), package.version);
}

TEST(SecureImage, ABrokenPackageLeavesTheImageEmptyAndSaysWhy)
{
    const sim::Package package;
    const sim::Packet signature{package.Signature()};
    const sim::Packet good{package.Component()};
    const auto changed = [&](std::size_t offset, std::uint32_t word) {
        return sim::Packet(good).Put32(offset, word).bytes;
    };
    const std::pair<sim::Bytes, const char*> cases[] = {
        {{}, "Can't locate package header"},
        {signature.Slice(0, 42), "Can't locate package header"},
        {signature.Slice(0, 43), "Can't find signature end marker"},
        {signature.Slice(0, signature.bytes.size() - 2), "Can't find certificate end marker"},
        {changed(4, 0x20454741), "Can't locate package header"},
        {good.Slice(0, 159), "Can't locate package header"},
        {changed(8, 0x0702), "Invalid header version (2.7)"},
        {good.Slice(0, TargetsAt - 1), "Can't locate Sub-Target info"},
        {good.Slice(0, TargetsAt + 3), "Can't locate target list"},
        {changed(TargetsAt, 0), "Invalid target count (0)"},
        {changed(TargetsAt, 257), "Invalid target count (257)"},
        {changed(TargetsAt, 0xF0000001), "Invalid target count (4026531841)"},
        {good.Slice(0, InstructionsAt - 1), "TargetListSize > ImageSize (20 > 19)"},
        {good.Slice(0, InstructionsAt + 3), "Can't locate instructions"},
        {changed(InstructionsAt, 25), "InstructionsSize > ImageSize (25 > 24)"},
        {changed(InstructionsAt, 0xFFFFFFFC), "InstructionsSize > ImageSize (4294967292 > 24)"},
    };
    const Log log;
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        Image image(good.bytes.data(), good.bytes.size());
        EXPECT_FALSE(image.Parse(bytes.data(), bytes.size()));
        EXPECT_THAT(log.Text(), testing::EndsWith(std::string("SecureFlash: ") + reason + "\n"));
        ExpectEmpty(image);
    }
    ExpectEmpty(Image(nullptr, 5000));
    ExpectEmpty(Image(good.bytes.data(), static_cast<std::size_t>(-1)));
}

TEST(SecureImage, AFileThatCannotBeReadLeavesTheEarlierImageWhole)
{
    const sim::Package package{.payload = Pattern(5000)};
    disk.Write("/signature", sim::ToText(package.Signature()));
    disk.Write("/component", sim::ToText(package.Component()));
    ImageFile image;
    ASSERT_TRUE(image.Load("signature", "component"));

    const Log log;
    EXPECT_FALSE(image.Load("missing"));
    EXPECT_FALSE(image.Load(nullptr));
    EXPECT_FALSE(image.Load("first", "component"));
    EXPECT_FALSE(image.Load("component", "second"));
    EXPECT_THAT(log.Text(), testing::AllOf(HasSubstr("Can't load: first\n"), HasSubstr("Can't load: second\n")));
    EXPECT_EQ(sim::Bytes(image.GetImageBuffer(), image.GetImageBuffer() + image.GetImageSize()), package.Signed());

    EXPECT_FALSE(image.Load("signature"));
    ExpectEmpty(image);
    EXPECT_TRUE(image.Load("component"));
    EXPECT_EQ(Payload(image), package.payload);
}

} // namespace
