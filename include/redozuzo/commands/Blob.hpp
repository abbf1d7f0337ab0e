// The processor's blob store: named byte objects in namespaces, and Redfish requests carried through it.
//
// A namespace is cut to 15 characters, a name to 31 and a condition or ETag to 63. Conditions and ETags may be null.
// Each exchange may take 300 seconds, and is repeated once after a reset when the transport fails. Calls on
// different channel objects may run on different threads.
#pragma once

#include <redozuzo/commands/Command.hpp>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/foundation/vqstl/vector.hpp>

#include <cstdint>
#include <optional>
#include <span>

namespace OXBY::CMD {

/// The blob command. Every member is true on success; otherwise Status and CommandError say why not. A null or empty
/// namespace or name is PELLERR_InvalidParameter, and a response that lacks what is taken from it is
/// PELLERR_ProtocolError.
class REDOZUZO_API BLOB : public PacketCommand<4016, 4096> {
public:
    /// The most data that one request or response carries.
    static constexpr unsigned long MaxPiece = 3820;

    /// The largest blob that is read whole.
    static constexpr unsigned long MaxWholeRead = 32UL * 1024 * 1024;

    struct REDOZUZO_API ID {
        /// A null text counts as empty.
        void Init(const char* blobNamespace, const char* blobName) noexcept;

        char nameSpace[16];
        char name[32];
    };

    /// What the store keeps beside a blob's data. A new one holds what Create sends when it is given none.
    struct HEADER {
        std::uint32_t kind = 2;
        char contentType[64] = "application/json";
        char contentEncoding[32] = "identity";
        char eTag[64] = "00000000";
        char creator[64] = "redozuzo";
        char text[140] = "none";
    };

    explicit BLOB(PELL::Channel* channel) noexcept;
    ~BLOB() override;

    bool Create(const char* nameSpace, const char* name, const HEADER* header, const char* ifNoneMatch);
    bool Delete(const char* nameSpace, const char* name, const char* ifMatch);
    bool Finalize(const char* nameSpace, const char* name, const char* ifMatch);

    /// One of `header` and `size` may be null. The header's texts come back terminated.
    bool GetInfo(const char* nameSpace, const char* name, HEADER* header, unsigned long* size);

    /// Reads one piece of at most `length` and MaxPiece bytes.
    bool Read(const char* nameSpace, const char* name, unsigned long offset, void* buffer, unsigned long length,
              unsigned long* got, const char* ifMatch);

    /// Reads a whole blob, and its header unless that is null. After a failure the pieces read so far stay in `data`.
    bool Read(const char* nameSpace, const char* name, vqstl::vector<unsigned char>& data, HEADER* header,
              const char* ifMatch);

    /// Writes one piece of at most MaxPiece bytes.
    bool Write(const char* nameSpace, const char* name, unsigned long offset, const void* data, unsigned long length,
               const char* ifMatch, const char* newETag);

    /// Writes a whole buffer from offset 0. After a failure the pieces written so far stay in the blob.
    bool Write(const char* nameSpace, const char* name, const void* data, unsigned long length, const char* ifMatch,
               const char* newETag);

    /// Has the Redfish service answer, within 60 seconds, a request text of at most MaxPiece bytes or one that lies
    /// in a blob.
    bool Rest(std::span<const std::uint8_t> request, const ID& responseBlob);
    bool Rest(const ID& requestBlob, const ID& responseBlob);

    /// After Rest succeeded: the response text, or nothing when the processor put it into the response blob.
    std::optional<std::span<const std::uint8_t>> InlineRestResponse() const noexcept;

private:
    bool ExecuteRest();
};

/// The older blob command, which lists a namespace page by page.
class REDOZUZO_API LegacyBLOB : public PacketCommand<80, 4096> {
public:
    explicit LegacyBLOB(PELL::Channel* channel) noexcept;

    /// Appends the page of names that begins at `index`, and moves the index behind it. `more` tells whether another
    /// page follows. The namespace is cut to 11 characters.
    bool ListPage(const char* nameSpace, std::uint32_t& index, vqstl::vector<vqstl::CStrA>& names, bool& more);
};

} // namespace OXBY::CMD

/// The same operations as functions that log their failures and give a result code.
namespace Zarn::BLOB {

/// One of the three values below, or the processor's status word: 100 as 1, 101 as 6, a word above 200 less 200,
/// and any other as it is.
using Result = std::uint32_t;

inline constexpr Result Success = 0;
inline constexpr Result InvalidArguments = 2; ///< no channel, namespace, name or data; nothing was sent
inline constexpr Result TransactionFailed = 65535;

using HEADER = OXBY::CMD::BLOB::HEADER;

/// The result code of a command that failed.
REDOZUZO_API Result GetRetCode(const OXBY::COMMAND& command);

REDOZUZO_API Result Create(PELL::Channel* channel, const char* nameSpace, const char* name, const HEADER* header,
                           const char* ifNoneMatch);
REDOZUZO_API Result Delete(PELL::Channel* channel, const char* nameSpace, const char* name, const char* ifMatch);
REDOZUZO_API Result GetInfo(PELL::Channel* channel, const char* nameSpace, const char* name, HEADER* header,
                            unsigned long* size);
REDOZUZO_API Result Write(PELL::Channel* channel, const char* nameSpace, const char* name, const void* data,
                          unsigned long length, const char* ifMatch, const char* newETag);
REDOZUZO_API Result Finalize(PELL::Channel* channel, const char* nameSpace, const char* name, const char* ifMatch);
REDOZUZO_API Result Read(PELL::Channel* channel, const char* nameSpace, const char* name,
                         vqstl::vector<unsigned char>& data, HEADER* header, const char* ifMatch);

/// Replaces `names` with all names of a namespace. A busy store is given 2.5 seconds, once.
REDOZUZO_API Result List(PELL::Channel* channel, const char* nameSpace, vqstl::vector<vqstl::CStrA>& names);

/// Fills a 32-byte buffer with 31 capital letters from rand() and a terminator.
REDOZUZO_API void GetRandomName(char* name);

/// Carries an HTTP request text to the Redfish service and gives back the response text; after a failure `response`
/// is empty, unless the arguments were refused. Texts too large for a packet travel in temporary blobs, whose
/// deletion changes neither the result nor the channel's last error.
REDOZUZO_API Result Redfish(PELL::Channel* channel, const void* request, unsigned long length,
                            vqstl::vector<unsigned char>& response);

} // namespace Zarn::BLOB
