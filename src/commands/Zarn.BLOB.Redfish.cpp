#include <redozuzo/commands/Blob.hpp>

#include "foundation/Secret.h"
#include "foundation/Trace.h"
#include "foundation/Wire.h"

#include <new>

namespace Zarn::BLOB {
namespace {

using Command = OXBY::CMD::BLOB;

/// A random name in the processor's scratch namespace.
struct TemporaryBlob {
    TemporaryBlob()
    {
        char name[sizeof id.name];
        GetRandomName(name);
        id.Init("volatile", name);
    }

    Command::ID id{};
    bool mayExist = false;
};

/// One request's way to the Redfish service, and its response's way back.
class Carrier {
public:
    explicit Carrier(PELL::Channel& channel) : m_channel(channel), m_command(&channel) {}

    Result Carry(wire::ByteSpan request, vqstl::vector<unsigned char>& response)
    {
        const bool fitsPacket = request.size() <= Command::MaxPiece;
        if (const Result result = fitsPacket ? Success : StoreRequest(request); result != Success)
            return result;

        VQ_LOG(Detail, "Zarn::BLOB::Redfish: Sending request to Zarn\n");
        if (fitsPacket ? m_command.Rest(request, m_response.id) : m_command.Rest(m_request.id, m_response.id))
            return FetchResponse(response);

        // A processor that answered may have begun the response blob; one that did not is not asked again.
        m_response.mayExist = m_command.Status() == PELLERR_Success;
        ReportFailure("Zarn::BLOB::Redfish", m_command);
        return GetRetCode(m_command);
    }

    void DeleteBlobs()
    {
        const PELLERR lastError = m_channel.LastError();
        DeleteBlob(m_request, "request");
        DeleteBlob(m_response, "response");
        m_channel.SetLastError(lastError);
    }

private:
    Result StoreRequest(wire::ByteSpan request)
    {
        const Command::ID& id = m_request.id;
        VQ_LOG(Detail, "Zarn::BLOB::Redfish: Creating request data BLOB: %s\n", id.name);
        if (const Result result = Create(&m_channel, id.nameSpace, id.name, nullptr, nullptr); result != Success) {
            VQ_LOG(Error, "Zarn::BLOB::Redfish: Can't create request data BLOB\n");
            return result;
        }
        m_request.mayExist = true;

        const Result result =
            Write(&m_channel, id.nameSpace, id.name, request.data(), request.size(), nullptr, nullptr);
        if (result != Success)
            VQ_LOG(Error, "Zarn::BLOB::Redfish: Can't write request data BLOB\n");
        return result;
    }

    Result FetchResponse(vqstl::vector<unsigned char>& response)
    {
        if (const auto text = m_command.InlineRestResponse())
            response.assign(text->data(), text->data() + text->size());
        else if (const Result result = ReadResponseBlob(response); result != Success)
            return result;
        VQ_LOG(Detail, "Zarn::BLOB::Redfish: Received %zu byte response\n", response.size());
        return Success;
    }

    Result ReadResponseBlob(vqstl::vector<unsigned char>& response)
    {
        m_response.mayExist = true;
        const Result result = Read(&m_channel, m_response.id.nameSpace, m_response.id.name, response, nullptr, nullptr);
        if (result != Success) {
            VQ_LOG(Error, "Zarn::BLOB::Redfish: Can't read response data BLOB\n");
            secret::Wipe(response);
            response.clear();
        }
        return result;
    }

    void DeleteBlob(const TemporaryBlob& blob, const char* role)
    {
        if (blob.mayExist && Delete(&m_channel, blob.id.nameSpace, blob.id.name, nullptr) != Success)
            VQ_LOG(Error, "Zarn::BLOB::Redfish: Can't delete %s data BLOB\n", role);
    }

    PELL::Channel& m_channel;
    Command m_command;
    TemporaryBlob m_response;
    TemporaryBlob m_request;
};

} // namespace

Result Redfish(PELL::Channel* channel, const void* request, unsigned long length,
               vqstl::vector<unsigned char>& response)
{
    const trace::Scope scope("Redfish");
    if (channel == nullptr || request == nullptr || length == 0)
        return InvalidArguments;

    response.clear();
    Carrier carrier(*channel);
    Result result = Success;
    try {
        result = carrier.Carry(wire::AsBytes(request, length), response);
    } catch (const std::bad_alloc&) {
        // A large response is what memory runs out on. Its blob, and the request's, may hold a login.
        carrier.DeleteBlobs();
        throw;
    }
    carrier.DeleteBlobs();
    return result;
}

} // namespace Zarn::BLOB
