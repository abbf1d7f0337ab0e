#include "support/Test.h"

#include <redozuzo/channel/Channel.hpp>
#include <redozuzo/commands/Blackbox.h>

namespace {

using sim::Blackbox;
using sim::Packet;

constexpr std::size_t BufferSize = 994;

Packet Request()
{
    return {{getreq(), getreq() + BufferSize}};
}

Packet Response()
{
    return {{getresp(), getresp() + sizeofBBPELLRESP()}};
}

void SoilBuffers()
{
    const sim::Bytes ones(BufferSize, 0xFF);
    setreq(ones.data());
    setresp(ones.data());
}

TEST(Blackbox, BuildersRewriteTheWholeBuffer)
{
    const std::string name(40, 'n');
    const std::string cut = name.substr(0, 31);
    const auto fields = [](std::uint32_t operation, std::uint32_t first) {
        return Packet{sim::Bytes(BufferSize)}.Put8(6, 17).Put32(8, 2).Put32(12, operation).Put32(16, first);
    };
    const struct {
        std::function<int()> build;
        Packet request;
        unsigned variableSize;
    } cases[] = {
        {[&] { return bb_class_allocate(name.c_str()); }, fields(13, 0).Put16(0, 52).Put(20, cut), 52},
        {[&] { return bb_register(name.c_str(), 5, 6, 7); },
         fields(1, 0).Put(16, cut).Put32(48, 5).Put32(52, 6).Put32(56, 7), 7},
        {[] { return bb_unregister(77); }, fields(2, 77), 7},
        {[] { return bb_code_set(77, 9); }, fields(3, 77).Put32(20, 2).Put32(28, 9), 7},
        {[] { return bb_descriptor_class(77, 1, "abc"); }, fields(4, 77).Put32(20, 1).Put32(24, 1).Put(28, "a"), 1},
        {[] { return bb_descriptor_code(77, 0, nullptr); }, fields(4, 77).Put32(20, 2), 0},
        {[] { return bb_descriptor_field(77, 2, "abc"); }, fields(4, 77).Put32(20, 3).Put32(24, 2).Put(28, "ab"), 2},
        {[] { return bb_log(77, "abc", 3); }, fields(6, 77).Put32(20, 3).Put(32, "abc"), 3},
        {[] { return bb_log_instance(77, 8, "abc", 2); }, fields(9, 77).Put32(20, 2).Put32(24, 8).Put(32, "ab"), 2},
        {[] { return bb_log_static(77, "abc", 1); }, fields(11, 77).Put32(20, 1).Put(32, "a"), 1},
        {[] { return bb_register_wrapper(5); },
         fields(1, 0).Put(16, "Diagnostics Sign Post").Put32(48, 5).Put32(52, 32).Put32(56, 4), 4},
    };
    unsigned sequence = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++sequence);
        SoilBuffers();
        EXPECT_EQ(c.build(), 0);
        EXPECT_EQ(Request().bytes, Packet(c.request).Put16(2, sequence).bytes);
        EXPECT_EQ(Response().bytes, sim::Bytes(16));
        EXPECT_EQ(sizeofBBDESCRIPTOR(), c.variableSize);
    }
}

TEST(Blackbox, RefusesWhatDoesNotFitTheBuffer)
{
    using Build = int (*)(const void* data, std::uint32_t length);
    const std::pair<Build, std::uint32_t> builders[] = {
        {[](const void* data, std::uint32_t length) { return bb_descriptor_field(1, length, data); }, 966},
        {[](const void* data, std::uint32_t length) { return bb_log_instance(1, 2, data, length); }, 962},
    };
    const sim::Bytes data = test::Pattern(1000);
    for (const auto& [build, room] : builders) {
        for (const auto& [bytes, length] :
             {std::pair(data.data(), room + 1), {data.data(), UINT32_MAX}, {nullptr, 1}}) {
            ASSERT_EQ(build(data.data(), room), 0);
            EXPECT_EQ(Request().Slice(BufferSize - room, room), test::Pattern(room));

            SoilBuffers();
            EXPECT_EQ(build(bytes, length), 22);
            EXPECT_EQ(Request().bytes, sim::Bytes(BufferSize));
            EXPECT_EQ(Response().bytes, sim::Bytes(16));
            EXPECT_EQ(sizeofBBDESCRIPTOR(), 0U);
        }
    }
}

TEST(Blackbox, ReadsAStoredResponseAndMatchesItsSequenceNumber)
{
    bb_unregister(1);
    setresp(Packet{}.Put16(2, 1).Put32(8, 0x80000007).Put32(12, 0xA1B2C3D4).bytes.data());
    EXPECT_EQ(resphdrseq(), 1);
    EXPECT_EQ(resphdrseqandpackseqcheck(), 0);
    EXPECT_EQ(respmsgrcode(), 0x80000007);

    updatehandle();
    bb_unregister_wrapper();
    EXPECT_EQ(Request().U32(16), 0xA1B2C3D4);
    EXPECT_EQ(resphdrseqandpackseqcheck(), 1);

    EXPECT_EQ(bb_fd, -1);
    updatebbfd(7);
    EXPECT_EQ(bb_fd, 7);
}

class SignPosts : public testing::Test {
protected:
    /// Completes and sends what a builder has just built, as the scripting tool does.
    void Send(int built, unsigned (*sizeOfRequest)())
    {
        ASSERT_EQ(built, 0);
        setreq(Request().Put16(0, sizeOfRequest()).bytes.data());
        ASSERT_EQ(PellPacketExchange(channel.Handle(), getreq(), getresp(), sizeofBBPELLRESP()), 0U);
        EXPECT_EQ(resphdrseqandpackseqcheck(), 0);
        EXPECT_EQ(respmsgrcode(), Blackbox::Ok);
    }

    void Register(int (*build)(std::uint32_t))
    {
        Send(bb_class_allocate_wrapper(), sizeofbbclassalloc);
        Send(build(Response().U32(12)), sizeofbbregister);
        updatehandle();
    }

    static sim::Bytes Descriptor(const std::string& start, std::string_view text)
    {
        return Packet{sim::Bytes(96)}.Put(0, test::FromHex(start)).Put(8, text).bytes;
    }

    const PELL::Initializer initializer;
    const PELL::Channel channel{PELL_Purpose_General};
    const Blackbox& blackbox = test::processor.blackbox;
};

TEST_F(SignPosts, ReachTheHealthLog)
{
    Register(bb_register_wrapper);
    Send(bb_code_set_wrapper(), sizeinbbcodeset);
    Send(bb_descriptor_code_wrapper(0xC7), sizeofbbdescriptorcode);
    Send(bb_log_wrapper(), sizeinbblog);
    Send(bb_log_static_wrapper(), sizeinbblog);
    Send(bb_unregister_wrapper(), sizeinunregister);

    EXPECT_THAT(blackbox.descriptors, ElementsAre(Blackbox::Descriptor{2, Descriptor("00c70100230401", "Sign Post")}));
    EXPECT_THAT(blackbox.records,
                ElementsAre(Blackbox::Record{"Diagnostics Sign Post", 1, 0, false, sim::ToBytes("_SP$")},
                            Blackbox::Record{"Diagnostics Sign Post", 1, 0, true, sim::ToBytes("_SP$")}));
    EXPECT_THAT(blackbox.registrations, IsEmpty());
}

TEST_F(SignPosts, MarkersReachItToo)
{
    Register(bb_register_mwrapper);
    Send(bb_code_set_mwrapper(), sizeinbbcodeset);
    Send(bb_descriptor_code_mwrapper(5), sizeofbbdescriptorcode);
    Send(bb_descriptor_field_mwrapper(6), sizeofbbdescriptorcode);
    Send(WriteMarkerPost_instance(0x01020304, 9, std::string(300, 't').c_str()), sizeinbblogm);
    Send(markerpost_wrapper(7, 8, "short"), sizeinbblogm);

    const Packet fields =
        Packet{Descriptor("00060200230403", "Marker Value")}.Put(96, Descriptor("0006020113ff03", "Marker Text"));
    EXPECT_THAT(blackbox.descriptors, ElementsAre(Blackbox::Descriptor{2, Descriptor("00050200230103", "Marker Post")},
                                                  Blackbox::Descriptor{3, fields.bytes}));
    const auto marker = [](std::uint32_t value, std::uint32_t instance, const std::string& text) {
        return Blackbox::Record{"Diagnostics Sign Post", 2, instance, false,
                                Packet{sim::Bytes(255)}.Put32(0, value).Put(4, text).bytes};
    };
    EXPECT_THAT(blackbox.records, ElementsAre(marker(0x01020304, 9, std::string(250, 't')), marker(7, 8, "short")));
}

} // namespace
