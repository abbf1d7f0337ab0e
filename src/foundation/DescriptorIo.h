// Opening and writing to a file descriptor. Each function leaves the cause of a failure in errno; those that write or
// sync carry on after a signal.
#pragma once

#include "foundation/Wire.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace descriptor {

/// After a failure, some of the bytes may have been written.
inline bool WriteAll(int file, wire::ByteSpan bytes) noexcept
{
    while (!bytes.empty()) {
        const ssize_t written = TEMP_FAILURE_RETRY(::write(file, bytes.data(), bytes.size()));
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

/// Opens a file to append to, as fopen's "ae" does, but refuses a symbolic link in its place (ELOOP). The library runs
/// as root, so whoever may write to the directory must not choose the file that it appends to.
inline std::FILE* OpenForAppending(const char* path) noexcept
{
    const int file = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, DEFFILEMODE);
    std::FILE* const stream = file < 0 ? nullptr : ::fdopen(file, "a");
    if (file >= 0 && stream == nullptr)
        ::close(file);
    return stream;
}

/// Waits until what was written is on the disk. What cannot be synced at all, such as a pipe, counts as done.
inline bool Sync(int file) noexcept
{
    return TEMP_FAILURE_RETRY(::fsync(file)) == 0 || errno == EINVAL;
}

} // namespace descriptor
