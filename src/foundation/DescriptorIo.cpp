#include "foundation/DescriptorIo.h"

#include "foundation/Owned.h"

#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace descriptor {
namespace {

constexpr int AppendFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;

/// As many as the system follows in one name.
constexpr int MostLinks = 40;

using Name = std::array<char, PATH_MAX>;

int At(const owned::Descriptor& directory) noexcept
{
    return directory ? directory.Get() : AT_FDCWD;
}

bool Copy(const char* path, Name& name) noexcept
{
    const std::size_t length = std::strlen(path);
    if (length >= name.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(name.data(), path, length);
    return true;
}

/// Moves `directory` to the one that holds the last component of `name`, and gives that component; null on failure.
/// Links above the last component are followed as the system follows them.
const char* EnterParent(owned::Descriptor& directory, char* name) noexcept
{
    char* const slash = std::strrchr(name, '/');
    if (slash == nullptr)
        return name;
    *slash = '\0';
    owned::Descriptor parent(::openat(At(directory), slash == name ? "/" : name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!parent)
        return nullptr;
    directory = std::move(parent);
    return slash + 1;
}

/// The link itself at `leaf`, if root or the user that the process runs as owns it: the rule that Linux applies in
/// sticky directories when fs.protected_symlinks is on, here applied everywhere. Another gives ELOOP.
owned::Descriptor LinkToFollow(const owned::Descriptor& directory, const char* leaf) noexcept
{
    owned::Descriptor link(::openat(At(directory), leaf, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!link || ::fstat(link.Get(), &status) != 0)
        return owned::Descriptor();
    if (!S_ISLNK(status.st_mode) || (status.st_uid != 0 && status.st_uid != ::geteuid())) {
        errno = ELOOP;
        return owned::Descriptor();
    }
    return link;
}

/// A link of the process file system, such as /proc/self/fd/2, may lead to what no path names, such as a pipe; and
/// only the process itself can put another in its place.
bool IsProcessLink(const owned::Descriptor& link) noexcept
{
    struct statfs system {};
    return ::fstatfs(link.Get(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

/// Replaces `name` with the text of the link.
bool Read(const owned::Descriptor& link, Name& name) noexcept
{
    const ssize_t length = ::readlinkat(link.Get(), "", name.data(), name.size());
    if (length < 0)
        return false;
    if (static_cast<std::size_t>(length) == name.size()) {
        errno = ENAMETOOLONG;
        return false;
    }
    name[static_cast<std::size_t>(length)] = '\0';
    return true;
}

/// Each link is read from a descriptor of its own, so the target that is opened is the one of the link that was
/// checked, whatever has taken its place since.
int OpenThroughLinks(const char* path) noexcept
{
    Name name{};
    if (!Copy(path, name))
        return -1;
    owned::Descriptor directory;
    for (int links = 0;; ++links) {
        const char* const leaf = EnterParent(directory, name.data());
        if (leaf == nullptr)
            return -1;
        const int file = ::openat(At(directory), leaf, AppendFlags | O_NOFOLLOW, DEFFILEMODE);
        if (file >= 0 || errno != ELOOP || links == MostLinks)
            return file;
        const owned::Descriptor link = LinkToFollow(directory, leaf);
        if (!link)
            return -1;
        if (IsProcessLink(link))
            return ::openat(At(directory), leaf, AppendFlags, DEFFILEMODE);
        if (!Read(link, name))
            return -1;
    }
}

} // namespace

std::FILE* OpenForAppending(const char* path) noexcept
{
    const int file = OpenThroughLinks(path);
    std::FILE* const stream = file < 0 ? nullptr : ::fdopen(file, "a");
    if (file >= 0 && stream == nullptr)
        ::close(file);
    return stream;
}

} // namespace descriptor
