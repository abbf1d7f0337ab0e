#include "support/Test.h"

#include <redozuzo/channel/Channel.hpp>
#include <redozuzo/commands/Scripting.h>
#include <redozuzo/commands/VirtualMedia.h>

namespace {

using Builder = std::uint8_t* (*)();
using Media = sim::VirtualMedia;

sim::Packet Copy(const std::uint8_t* packet)
{
    return {{packet, packet + size_of_embeddedMediaRequest()}};
}

TEST(VirtualMedia, EachBuilderFillsItsOwnPacket)
{
    // From the request's kind at offset 16 on; the rest is zero.
    const std::string partition = "09000000"
                                  "4d555342"
                                  "01000000";
    const std::pair<Builder, std::string> cases[] = {
        {blackbox_media_mount, partition + "1100000000060600"},
        {brevant_media_mount, partition + "11000000000b0700"},
        {vid_media_mount, partition + "1100000000090700"},
        {flat_media_mount, partition + "2100000000010700"},
        {bb_media_unmount, partition + "1000000000060700"},
        {brevant_media_unmount, partition + "10000000000b0700"},
        {vid_media_unmount, partition + "1000000000090700"},
        {tolmer_media_unmount, partition + "1000000000070700"},
        {tolmer_media_mount, "05"},
        {media_unmount, ""},
    };
    std::vector<std::uint8_t*> packets;
    for (const auto& [build, fields] : cases)
        packets.push_back(build());

    for (std::size_t i = 0; i < packets.size(); ++i) {
        const auto& [build, fields] = cases[i];
        const sim::Packet first = Copy(packets[i]);
        sim::Packet expected{test::FromHex("6100000001001200"
                                           "0800590000000000" +
                                           fields)};
        EXPECT_EQ(first.bytes, expected.Resize(97).Put16(2, first.Sequence()).bytes) << i;

        std::fill_n(packets[i], 97, std::uint8_t{0xFF});
        EXPECT_EQ(build(), packets[i]);
        const sim::Packet second = Copy(packets[i]);
        EXPECT_NE(second.Sequence(), first.Sequence());
        EXPECT_EQ(second.bytes, expected.Put16(2, second.Sequence()).bytes) << i;
    }
}

TEST(VirtualMedia, MountsAndUnmountsThePartitions)
{
    const PELL::Initializer initializer;
    const PELL::Channel channel{PELL_Purpose_General};
    const std::pair<Builder, std::set<int>> steps[] = {
        {blackbox_media_mount, {Media::Blackbox}}, {tolmer_media_mount, {Media::Blackbox, Media::Tolmer}},
        {bb_media_unmount, {Media::Tolmer}},       {tolmer_media_unmount, {}},
        {flat_media_mount, {Media::Flat}},         {media_unmount, {}},
    };
    for (const auto& [build, mounted] : steps) {
        sim::Packet response{sim::Bytes(size_of_embeddedMediaResponse())};
        ASSERT_EQ(PellPacketExchange(channel.Handle(), build(), response.bytes.data(), size_of_embeddedMediaResponse()),
                  0U);
        EXPECT_EQ(response.Status(), Media::Ok);
        EXPECT_EQ(test::processor.media.mounted, mounted);
    }
}

} // namespace
