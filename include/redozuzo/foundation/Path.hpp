// POSIX paths, handled as text: only the functions that say so look at the file system.
//
// A null path counts as empty. Every function is safe from any thread, and those that give a string throw
// std::bad_alloc when memory runs out.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstddef>

namespace vqsrv {

class REDOZUZO_API Path {
public:
    Path() = delete;

    /// Whether the path begins with "/".
    static bool IsRooted(const char* path);
    static bool IsAbsolute(const char* path) { return IsRooted(path); }

    /// Ask the file system, following symbolic links. A file is a regular file.
    static bool Exists(const char* path);
    static bool IsFile(const char* path);
    static bool IsDirectory(const char* path);

    /// Splits behind the last "/", which stays with the directory. Either output may be null.
    static void SplitPath(const char* path, vqstl::CStrA* directory, vqstl::CStrA* name);
    static vqstl::CStrA GetDirectoryName(const char* path);
    static vqstl::CStrA GetFileName(const char* path);

    /// What the name has before and behind its last ".". Without one, it is all name and no extension.
    static vqstl::CStrA GetFileNameWithoutExtension(const char* path);
    static vqstl::CStrA GetExtension(const char* path);

    /// Whether there is a "." that no ":", "/" or "\" follows.
    static bool HasExtension(const char* path);

    /// Replaces or adds the extension, given with or without its ".". A null or empty one removes it.
    static vqstl::CStrA ChangeExtension(const char* path, const char* extension);

    /// Joins the parts from the last rooted one on, skipping empty ones. A "/" goes between two parts unless the
    /// first ends in "/", ":" or "\".
    static vqstl::CStrA Combine(std::size_t count, const char* const* parts);
    static vqstl::CStrA Combine(const char* first, const char* second);

    /// The path as seen from the working directory. For a rooted path, or when there is no working directory, the
    /// result links to the caller's text.
    static vqstl::CStrA GetFullPath(const char* path);

    /// The full path without ".", ".." and empty segments, and without a final "/". It never leads above the root.
    static vqstl::CStrA Normalize(const char* path);

    static vqstl::CStrA FileInApplicationDirectory(const char* name);
};

} // namespace vqsrv
