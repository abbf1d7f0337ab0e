// Writing to a file descriptor. Each function carries on after a signal, and leaves the cause of a failure in errno.
#pragma once

#include "foundation/Wire.h"

#include <cerrno>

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

/// Waits until what was written is on the disk. What cannot be synced at all, such as a pipe, counts as done.
inline bool Sync(int file) noexcept
{
    return TEMP_FAILURE_RETRY(::fsync(file)) == 0 || errno == EINVAL;
}

} // namespace descriptor
