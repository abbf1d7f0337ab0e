#include "channel/Security.h"

#include "channel/Transfer.h"
#include "foundation/Trace.h"

using namespace PELL;

namespace PELLSEC {

PELLERR Exchange(CHANNEL& channel, wire::ByteSpan request, std::span<std::uint8_t> buffer)
{
    const PELLERR status = PacketExchange(channel, request.data(), buffer, ExchangeTimeout);
    return status != PELLERR_Success || ResponseIn(buffer).Holds(Reply::Status) ? status : PELLERR_ProtocolError;
}

PELLERR Transact(const char* name, CHANNEL& channel, wire::ByteSpan request, std::span<std::uint8_t> buffer,
                 std::size_t minimumSize)
{
    PELLERR status = Exchange(channel, request, buffer);
    const wire::View response = ResponseIn(buffer);
    if (status == PELLERR_Success && response[Reply::Status] != 0) {
        VQ_LOG(Error, "%s command failed (%08X)\n", name, response[Reply::Status]);
        return PELLERR_CommandFailed;
    }
    if (status == PELLERR_Success && response.Size() < minimumSize)
        status = PELLERR_ProtocolError;
    if (status != PELLERR_Success)
        VQ_LOG(Error, "%s transaction failed (%u)\n", name, status);
    return status;
}

} // namespace PELLSEC
