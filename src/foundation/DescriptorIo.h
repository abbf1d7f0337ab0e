// Opening and writing to a file descriptor. Each function leaves the cause of a failure in errno; those that write or
// sync carry on after a signal.
#pragma once

#include "foundation/Wire.h"

#include <cerrno>
#include <cstdio>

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

/// Opens a file to append to, as fopen's "ae" does. A symbolic link in its place is followed only when it belongs to
/// root or to the user that the process runs as, and so is a link in the place that it leads to; another is refused
/// (ELOOP). The library runs as root, so whoever else may write to the directory must not choose the file that it
/// appends to. Links in the directories above are followed as the system follows them.
std::FILE* OpenForAppending(const char* path) noexcept;

/// Waits until what was written is on the disk. What cannot be synced at all, such as a pipe, counts as done.
inline bool Sync(int file) noexcept
{
    return TEMP_FAILURE_RETRY(::fsync(file)) == 0 || errno == EINVAL;
}

} // namespace descriptor
