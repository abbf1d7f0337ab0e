#include <redozuzo/commands/VirtualMedia.h>

#include "commands/scripting/Builder.h"

namespace {

constexpr std::uint8_t ServiceId = 18;
constexpr std::uint16_t CommandCode = 1;
constexpr std::size_t RequestSize = 97;

using Packet = std::array<std::uint8_t, RequestSize>;

namespace Request {
constexpr wire::U16 PayloadOffset{8};
constexpr wire::U16 PayloadSize{10};
constexpr wire::U32 Kind{16};
} // namespace Request

/// What a request of the kind ByPartition adds.
namespace PartitionRequest {
constexpr wire::Bytes<4> Tag{20};
constexpr wire::U32 Version{24};
constexpr wire::U16 Control{28}; ///< an Action in bit 0, a Layout in bits 4 to 11
constexpr wire::U8 Number{33};
constexpr wire::U16 Options{34};
} // namespace PartitionRequest

enum Kind : std::uint32_t { GenericUnmount = 0, TolmerMount = 5, ByPartition = 9 };
enum Action : std::uint16_t { Unmount = 0, Mount = 1 };
enum Layout : std::uint16_t { StandardLayout = 1, FlatLayout = 2 };
enum Partition : std::uint8_t { Flat = 1, Blackbox = 6, Tolmer = 7, Vid = 9, Brevant = 11 };
enum Options : std::uint16_t { BlackboxMountOptions = 6, DefaultOptions = 7 };

std::uint8_t* Build(Packet& packet, Kind kind)
{
    // The caller may have received the last reply into this packet.
    packet = {};
    const wire::Writer request = scripting::BeginRequest(packet, RequestSize, CommandCode, ServiceId);
    request.Set(Request::PayloadOffset, PELL::HeaderSize);
    request.Set(Request::PayloadSize, RequestSize - PELL::HeaderSize);
    request.Set(Request::Kind, kind);
    return packet.data();
}

std::uint8_t* Build(Packet& packet, Action action, Partition partition, Options options = DefaultOptions)
{
    Build(packet, ByPartition);
    const Layout layout = partition == Flat ? FlatLayout : StandardLayout;
    const wire::Writer request(packet);
    request.Set(PartitionRequest::Tag, wire::AsBytes("MUSB"));
    request.Set(PartitionRequest::Version, 1);
    request.Set(PartitionRequest::Control, static_cast<std::uint16_t>(layout << 4 | action));
    request.Set(PartitionRequest::Number, partition);
    request.Set(PartitionRequest::Options, options);
    return packet.data();
}

} // namespace

uint8_t* blackbox_media_mount()
{
    static Packet s_Packet;
    return Build(s_Packet, Mount, Blackbox, BlackboxMountOptions);
}

uint8_t* bb_media_unmount()
{
    static Packet s_Packet;
    return Build(s_Packet, Unmount, Blackbox);
}

uint8_t* brevant_media_mount()
{
    static Packet s_Packet;
    return Build(s_Packet, Mount, Brevant);
}

uint8_t* brevant_media_unmount()
{
    static Packet s_Packet;
    return Build(s_Packet, Unmount, Brevant);
}

uint8_t* vid_media_mount()
{
    static Packet s_Packet;
    return Build(s_Packet, Mount, Vid);
}

uint8_t* vid_media_unmount()
{
    static Packet s_Packet;
    return Build(s_Packet, Unmount, Vid);
}

uint8_t* tolmer_media_mount()
{
    static Packet s_Packet;
    return Build(s_Packet, TolmerMount);
}

uint8_t* tolmer_media_unmount()
{
    static Packet s_Packet;
    return Build(s_Packet, Unmount, Tolmer);
}

uint8_t* flat_media_mount()
{
    static Packet s_Packet;
    return Build(s_Packet, Mount, Flat);
}

uint8_t* media_unmount()
{
    static Packet s_Packet;
    return Build(s_Packet, GenericUnmount);
}
