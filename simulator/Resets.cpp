#include "simulator/Resets.h"

#include <set>

namespace sim {

Packet Resets::Handle(const Packet& request)
{
    const std::set<std::string> words{
        REDOZUZO_RESET_WORD_REBOOT, REDOZUZO_RESET_WORD_PLEASE, REDOZUZO_RESET_WORD_ERASE,  REDOZUZO_RESET_WORD_KEYSTOO,
        REDOZUZO_RESET_WORD_PURGE,  REDOZUZO_RESET_WORD_USERS,  REDOZUZO_RESET_WORD_DNSNAME};
    const std::string word = request.Text(8, 8);
    if (request.bytes.size() != 16 || !words.contains(word))
        return request.Reply(12, Unknown);
    performed.push_back(word);
    if (word == REDOZUZO_RESET_WORD_REBOOT)
        Reboot();
    return request.Reply();
}

Packet Resets::HandleHost(const Packet& request)
{
    const std::set<std::uint32_t> modes{REDOZUZO_HOST_RESET_NONE, REDOZUZO_HOST_RESET_WARM, REDOZUZO_HOST_RESET_COLD};
    if (request.bytes.size() != 16 || !modes.contains(request.U32(12)))
        return request.Reply(12, Unknown);
    hostMode = request.U32(12);
    return request.Reply(16).Put32(12, hostMode);
}

} // namespace sim
