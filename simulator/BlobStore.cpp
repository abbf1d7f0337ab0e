/*
 * Carries out the blob commands on a map of namespaces and names. Handle takes the subcommand and,
 * for all but Create and Rest, finds the blob before anything else. Conditions are tested against
 * the ETag in the blob's stored header. A Rest request takes its text inline or from a blob,
 * passes it to the Redfish service, and leaves a long response in a blob for the caller to read
 * piece by piece.
 */
#include "simulator/BlobStore.h"

#include <algorithm>

namespace sim {
namespace {

constexpr std::size_t HeaderETag = 100;
constexpr std::size_t MaxPiece = 3820;
constexpr std::size_t MaxInlineResponse = 4000;

/// Whether the if-match text at `offset` lets the request through.
bool Admits(const Packet& request, std::size_t offset, const BlobStore::Blob& blob)
{
    const std::string condition = request.Text(offset, 64);
    return condition.empty() || condition == "*" || condition == Packet{blob.header}.Text(HeaderETag, 64);
}

Packet HandleWrite(const Packet& request, BlobStore::Blob& blob)
{
    const std::size_t offset = request.U32(124);
    const Bytes piece = request.Slice(196, request.U32(128));
    // A slice shorter than announced means that the request was cut off. An offset equal to the
    // size appends, but one beyond it would leave a gap and is refused.
    if (piece.size() != request.U32(128) || piece.size() > MaxPiece || offset > blob.data.size())
        return request.Reply(12, BlobStore::BadParameter);
    if (!Admits(request, 60, blob))
        return request.Reply(12, BlobStore::ConditionFailed);

    // A write can extend the blob but not shorten it: with 100 bytes stored, 20 bytes at 90 make
    // it 110, and 20 bytes at 10 leave it at 100.
    blob.data.resize(std::max(blob.data.size(), offset + piece.size()));
    std::copy(piece.begin(), piece.end(), blob.data.data() + offset);
    // A new ETag that starts with 0 or 0xFF leaves the stored one in place.
    if (request.U8(132) != 0xFF && request.U8(132) != 0)
        blob.header = Packet{blob.header}.Put(HeaderETag, request.Slice(132, 64)).bytes;
    return request.Reply();
}

} // namespace

BlobStore::Blob* BlobStore::Find(const Packet& request, std::size_t idOffset)
{
    // Indexing adds a namespace that is not there yet, so a failed lookup may leave an empty one.
    auto& names = blobs[request.Text(idOffset, 16)];
    const auto found = names.find(request.Text(idOffset + 16, 32));
    return found != names.end() ? &found->second : nullptr;
}

BlobStore::Blob& BlobStore::Replace(const Packet& request, std::size_t idOffset)
{
    // Assigning a fresh Blob clears the data, the header and the finalized mark together.
    return blobs[request.Text(idOffset, 16)][request.Text(idOffset + 16, 32)] = Blob();
}

Packet BlobStore::Handle(const Packet& request)
{
    const std::uint32_t subCommand = request.U32(8);
    if (subCommand == Create)
        return HandleCreate(request);
    if (subCommand == Rest)
        return HandleRest(request);

    Blob* const blob = Find(request, 12);
    if (blob == nullptr)
        return request.Reply(12, NotFound);
    switch (subCommand) {
    case Write:
        return HandleWrite(request, *blob);
    case GetInfo:
        // The 368 bytes of header after the first 16 make up the 384.
        return request.Reply(384).Put32(12, blob->data.size()).Put(16, blob->header);
    case Read:
        return HandleRead(request, *blob);
    case Delete:
    case Finalize:
        if (!Admits(request, 60, *blob))
            return request.Reply(16, ConditionFailed);
        blob->finalized = true;
        if (subCommand == Delete)
            blobs[request.Text(12, 16)].erase(request.Text(28, 32));
        return request.Reply(16);
    default:
        return request.Reply(12, BadParameter);
    }
}

Packet BlobStore::HandleCreate(const Packet& request)
{
    if (request.bytes.size() < 492 || request.U8(12) == 0 || request.U8(28) == 0 || request.U32(60) != 2)
        return request.Reply(16, BadParameter);
    // The text at 428 works the other way round from an if-match: an existing blob that fits it,
    // or any existing blob for "*", stops the creation. An empty text must be ruled out first,
    // since Admits lets it through. Its 64 bytes end at 492, the smallest size accepted above.
    if (const Blob* old = Find(request, 12); old != nullptr && request.U8(428) != 0 && Admits(request, 428, *old))
        return request.Reply(16, ConditionFailed);
    Replace(request, 12).header = request.Slice(60, 368);
    return request.Reply(16);
}

Packet BlobStore::HandleRead(const Packet& request, const Blob& blob) const
{
    const std::size_t offset = request.U32(60);
    if (offset > blob.data.size())
        return request.Reply(12, BadParameter);
    if (!Admits(request, 68, blob))
        return request.Reply(12, ConditionFailed);
    // The smallest limit wins: asking for 3820 bytes at offset 3820 of a 5000-byte blob returns
    // 1180. At the very end the count is 0, which is not an error.
    const std::size_t count = std::min({std::size_t{request.U32(64)}, bytesPerRead, blob.data.size() - offset});
    return request.Reply(16 + count).Put32(12, count).Put(16, std::span(blob.data).subspan(offset, count));
}

Packet BlobStore::HandleRest(const Packet& request)
{
    Bytes text;
    // Zero means that the text itself follows at 68; otherwise the namespace and name of a blob
    // stand there.
    if (request.U32(12) == 0) {
        text = request.Slice(68, request.U32(64));
        if (text.empty() || text.size() != request.U32(64))
            return request.Reply(12, BadParameter);
    } else if (const Blob* blob = Find(request, 68)) {
        text = blob->data;
    } else {
        return request.Reply(12, NotFound);
    }

    const std::string response = m_redfish.ServeText(ToText(text));
    if (response.size() <= MaxInlineResponse)
        return request.Reply(20 + response.size()).Put32(16, response.size()).Put(20, response);
    // The response goes to the blob named at 16, replacing what it held, and the 1 at offset 12
    // tells the caller to fetch it there.
    Replace(request, 16).data = ToBytes(response);
    return request.Reply(20).Put32(12, 1);
}

Packet BlobStore::HandleList(const Packet& request) const
{
    if (request.U8(8) != 7 || request.U16(10) != 25)
        return request.Reply(12, BadParameter);
    const auto space = blobs.find(request.Text(16, 12));
    if (space == blobs.end())
        return request.Reply(45);

    const auto& names = space->second;
    // The index is capped at the number of names, so a start past the end gives an empty page.
    auto next = std::next(names.begin(), std::min<std::ptrdiff_t>(request.U32(32), std::ssize(names)));
    std::string page;
    std::size_t count = 0;
    for (; next != names.end() && count < namesPerPage; ++next, ++count)
        page += next->first + static_cast<char>(request.U8(28));
    // The page starts at 44 with one byte to spare after it: the names "a" and "bc" with their
    // separators take 5 bytes, which makes 50.
    return request.Reply(45 + page.size(), next != names.end() ? MorePages : Ok).Put32(40, count).Put(44, page);
}

} // namespace sim
