#include "commands/scripting/HealthLogFile.h"

#include "foundation/DescriptorIo.h"
#include "foundation/Owned.h"
#include "foundation/Trace.h"

#include <redozuzo/commands/HealthLog.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace healthlog {
namespace {

struct File {
    const char* path;
    owned::Descriptor descriptor;
    struct stat status {}; ///< when it was opened
};

bool Fail(const char* action, const char* path, const char* cause)
{
    VQ_LOG(Error, "appendHeaderAndFile: Can't %s %s: %s\n", action, path, cause);
    return false;
}

bool Opened(File& file, owned::Descriptor descriptor)
{
    file.descriptor = std::move(descriptor);
    if (!file.descriptor || ::fstat(file.descriptor.Get(), &file.status) != 0)
        return Fail("open", file.path, std::strerror(errno));
    return true;
}

bool Open(File& file, int flags)
{
    return Opened(file, owned::Descriptor(::open(file.path, flags | O_CLOEXEC, DEFFILEMODE)));
}

/// One directory on the way to a data file; a link in its place counts as a loop.
owned::Descriptor Enter(const owned::Descriptor& directory, const std::string& component)
{
    owned::Descriptor entered(::openat(directory.Get(), component.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!entered || ::fstat(entered.Get(), &status) != 0)
        return owned::Descriptor();
    if (S_ISLNK(status.st_mode)) {
        errno = ELOOP;
        return owned::Descriptor();
    }
    return entered;
}

/// The directory can be the processor's own medium, whose owners are not the host's, so no link in the name may lead
/// to a file of the host, whoever made it. The directory's own path is the caller's.
owned::Descriptor OpenBelow(const char* directory, std::string_view name, int flags)
{
    owned::Descriptor at(::open((std::string(directory) + '/').c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t slash = name.find('/'); at && slash != std::string_view::npos; slash = name.find('/')) {
        if (slash != 0)
            at = Enter(at, std::string(name.substr(0, slash)));
        name.remove_prefix(slash + 1);
    }
    if (!at)
        return at;
    return owned::Descriptor(::openat(at.Get(), std::string(name).c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

bool OpenData(File& data, const char* directory, const char* name)
{
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    if (!Opened(data, OpenBelow(directory, name, O_RDONLY | O_NONBLOCK)))
        return false;
    if (!S_ISREG(data.status.st_mode))
        return Fail("pack", data.path, "Not a regular file");
    if (data.status.st_size > UINT32_MAX)
        return Fail("pack", data.path, "File too large");
    return true;
}

void CorrectSize(Header& header, const File& data)
{
    const auto size = static_cast<std::uint32_t>(data.status.st_size);
    const std::uint32_t given = wire::View(header)[pkgHeader::FileSize];
    if (given == size)
        return;
    VQ_LOG(Warning, "appendHeaderAndFile: %s has %u bytes, not %u\n", data.path, size, given);
    wire::Writer(header).Set(pkgHeader::FileSize, size);
    wire::Writer(header).Set(pkgHeader::Checksum, getPKGChksum(header.data()));
}

bool Write(const File& package, wire::ByteSpan bytes)
{
    return descriptor::WriteAll(package.descriptor.Get(), bytes) || Fail("write", package.path, std::strerror(errno));
}

/// Copies as many bytes as the header announced, even of a file that is still growing.
bool Copy(const File& data, const File& package)
{
    std::array<std::uint8_t, 16 * 1024> piece;
    for (auto left = static_cast<std::size_t>(data.status.st_size); left != 0;) {
        const ssize_t count =
            TEMP_FAILURE_RETRY(::read(data.descriptor.Get(), piece.data(), std::min(left, piece.size())));
        if (count <= 0)
            return Fail("read", data.path, count == 0 ? "Shorter than its size" : std::strerror(errno));
        if (!Write(package, std::span(piece).first(static_cast<std::size_t>(count))))
            return false;
        left -= static_cast<std::size_t>(count);
    }
    return true;
}

bool Sync(const File& package)
{
    return descriptor::Sync(package.descriptor.Get()) || Fail("write", package.path, std::strerror(errno));
}

} // namespace

bool AppendEntry(const char* packagePath, Header header, const char* dataDirectory, const char* name)
{
    const std::string dataPath = std::string(dataDirectory) + '/' + name;
    File data{dataPath.c_str(), owned::Descriptor()};
    File package{packagePath, owned::Descriptor()};
    if (!OpenData(data, dataDirectory, name) || !Open(package, O_WRONLY | O_CREAT | O_APPEND))
        return false;

    CorrectSize(header, data);
    if (Write(package, header) && Copy(data, package) && Sync(package))
        return true;

    // A reader finds each header by the size in the one before, so half an entry would hide all later ones.
    if (::ftruncate(package.descriptor.Get(), package.status.st_size) != 0)
        Fail("truncate", package.path, std::strerror(errno));
    return false;
}

} // namespace healthlog
