#include <redozuzo/commands/Blob.hpp>

#include "commands/BlobLayout.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <cstdlib>

using namespace std::chrono_literals;
using text::OrEmpty;

namespace Zarn::BLOB {
namespace {

using Command = OXBY::CMD::BLOB;

// The processor's status words that have a result code of their own.
constexpr std::uint32_t GeneralErrorWord = 100;
constexpr std::uint32_t BusyWord = 101;
constexpr std::uint32_t ResultCodeBase = 200;
constexpr Result GeneralError = 1;
constexpr Result Busy = 6;

constexpr auto BusyPause = 2500ms;

bool IsAddressed(const PELL::Channel* channel, const char* nameSpace, const char* name)
{
    return channel != nullptr && blob::IsNamed(nameSpace, name);
}

Result Failed(const char* operation, const OXBY::COMMAND& command)
{
    ReportFailure(operation, command);
    return GetRetCode(command);
}

} // namespace

Result GetRetCode(const OXBY::COMMAND& command)
{
    if (command.Status() != PELLERR_Success)
        return TransactionFailed;
    const std::uint32_t word = command.CommandError();
    if (word == GeneralErrorWord)
        return GeneralError;
    if (word == BusyWord)
        return Busy;
    // The base itself stays as it is: 0 would call a failed command a success.
    return word > ResultCodeBase ? word - ResultCodeBase : word;
}

Result Create(PELL::Channel* channel, const char* nameSpace, const char* name, const HEADER* header,
              const char* ifNoneMatch)
{
    const trace::Scope scope("Create");
    if (!IsAddressed(channel, nameSpace, name))
        return InvalidArguments;
    VQ_LOG(Detail, "Zarn::BLOB::Create: %s:%s (ifNoneMatch = \"%s\")\n", nameSpace, name, OrEmpty(ifNoneMatch));
    Command command(channel);
    return command.Create(nameSpace, name, header, ifNoneMatch) ? Success : Failed("Zarn::BLOB::Create", command);
}

Result Delete(PELL::Channel* channel, const char* nameSpace, const char* name, const char* ifMatch)
{
    const trace::Scope scope("Delete");
    if (!IsAddressed(channel, nameSpace, name))
        return InvalidArguments;
    VQ_LOG(Detail, "Zarn::BLOB::Delete: %s:%s (ifMatch = \"%s\")\n", nameSpace, name, OrEmpty(ifMatch));
    Command command(channel);
    return command.Delete(nameSpace, name, ifMatch) ? Success : Failed("Zarn::BLOB::Delete", command);
}

Result GetInfo(PELL::Channel* channel, const char* nameSpace, const char* name, HEADER* header, unsigned long* size)
{
    const trace::Scope scope("GetInfo");
    if (!IsAddressed(channel, nameSpace, name))
        return InvalidArguments;
    VQ_LOG(Detail, "Zarn::BLOB::GetInfo: %s:%s\n", nameSpace, name);
    Command command(channel);
    if (!command.GetInfo(nameSpace, name, header, size))
        return Failed("Zarn::BLOB::GetInfo", command);
    if (header != nullptr)
        VQ_LOG(Detail, "Zarn::BLOB::GetInfo: ETag = \"%s\"\n", header->eTag);
    if (size != nullptr)
        VQ_LOG(Detail, "Zarn::BLOB::GetInfo: DataLength = %lu\n", *size);
    return Success;
}

Result Write(PELL::Channel* channel, const char* nameSpace, const char* name, const void* data, unsigned long length,
             const char* ifMatch, const char* newETag)
{
    const trace::Scope scope("Write");
    if (!IsAddressed(channel, nameSpace, name) || data == nullptr)
        return InvalidArguments;
    VQ_LOG(Detail, "Zarn::BLOB::Write: %s:%s (ifMatch = \"%s\")\n", nameSpace, name, OrEmpty(ifMatch));
    VQ_LOG(Detail, "Zarn::BLOB::Write: pData = %p, dataLength = %lu, newETag = \"%s\"\n", data, length,
           OrEmpty(newETag));
    Command command(channel);
    if (!command.Write(nameSpace, name, data, length, ifMatch, newETag))
        return Failed("Zarn::BLOB::Write", command);
    return Success;
}

Result Finalize(PELL::Channel* channel, const char* nameSpace, const char* name, const char* ifMatch)
{
    const trace::Scope scope("Finalize");
    if (!IsAddressed(channel, nameSpace, name))
        return InvalidArguments;
    VQ_LOG(Detail, "Zarn::BLOB::Finalize: %s:%s (ifMatch = \"%s\")\n", nameSpace, name, OrEmpty(ifMatch));
    Command command(channel);
    return command.Finalize(nameSpace, name, ifMatch) ? Success : Failed("Zarn::BLOB::Finalize", command);
}

Result Read(PELL::Channel* channel, const char* nameSpace, const char* name, vqstl::vector<unsigned char>& data,
            HEADER* header, const char* ifMatch)
{
    const trace::Scope scope("Read");
    if (!IsAddressed(channel, nameSpace, name))
        return InvalidArguments;
    VQ_LOG(Detail, "Zarn::BLOB::Read: %s:%s (ifMatch = \"%s\")\n", nameSpace, name, OrEmpty(ifMatch));
    Command command(channel);
    if (!command.Read(nameSpace, name, data, header, ifMatch))
        return Failed("Zarn::BLOB::Read", command);
    VQ_LOG(Detail, "Zarn::BLOB::Read: Read %zu bytes\n", data.size());
    if (header != nullptr)
        VQ_LOG(Detail, "Zarn::BLOB::Read: ETag = \"%s\"\n", header->eTag);
    return Success;
}

Result List(PELL::Channel* channel, const char* nameSpace, vqstl::vector<vqstl::CStrA>& names)
{
    const trace::Scope scope("List");
    if (channel == nullptr || text::IsNullOrEmpty(nameSpace))
        return InvalidArguments;
    VQ_LOG(Detail, "Zarn::BLOB::List: %s\n", nameSpace);

    names.clear();
    OXBY::CMD::LegacyBLOB command(channel);
    std::uint32_t index = 0;
    bool mayWait = true;
    for (;;) {
        bool more = false;
        if (command.ListPage(nameSpace, index, names, more)) {
            if (!more)
                return Success;
        } else if (command.CommandError() == BusyWord && std::exchange(mayWait, false)) {
            host::Sleep(BusyPause);
        } else {
            return Failed("Zarn::BLOB::List", command);
        }
    }
}

void GetRandomName(char* name)
{
    const trace::Scope scope("GetRandomName");
    *std::generate_n(name, blob::Id::Name.size - 1, [] { return static_cast<char>('A' + std::rand() % 26); }) = '\0';
}

} // namespace Zarn::BLOB
