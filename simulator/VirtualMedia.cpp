#include "simulator/VirtualMedia.h"

namespace sim {

Packet VirtualMedia::Handle(const Packet& request)
{
    return request.Reply(13, CarryOut(request));
}

VirtualMedia::Status VirtualMedia::CarryOut(const Packet& request)
{
    if (request.bytes.size() != 97 || request.U16(8) != 8 || request.U16(10) != 89)
        return BadParameter;
    switch (request.U32(16)) {
    case 0:
        mounted.clear();
        return Ok;
    case 5:
        mounted.insert(Tolmer);
        return Ok;
    case 9:
        return SwitchPartition(request);
    default:
        return BadParameter;
    }
}

VirtualMedia::Status VirtualMedia::SwitchPartition(const Packet& request)
{
    const int partition = request.U8(33);
    const bool exists = std::set<int>{Flat, Blackbox, Tolmer, Vid, Brevant}.contains(partition);
    if (request.Text(20, 4) != "MUSB" || request.U32(24) != 1 || !exists)
        return BadParameter;
    if ((request.U16(28) & 1) == 0)
        return mounted.erase(partition) != 0 ? Ok : NotMounted;
    mounted.insert(partition);
    return Ok;
}

} // namespace sim
