// Reading whole files, listing directories and naming temporary files.
//
// An object is used by one thread at a time; the functions are safe from any. All throw std::bad_alloc when memory
// runs out. A load gives false for a directory and for a file that cannot be opened, measured or read.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/FileIo.h>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/foundation/vqstl/vector.hpp>

#include <cstddef>

namespace vqsrv {

/// The readers refuse to hold more than this: 128 MiB.
inline constexpr std::size_t MaxFileSize = 0x8000000;

/// The contents of one or more files. A successful load leaves two zero bytes behind the last element, so data() can
/// be read as a text until the vector is changed.
class REDOZUZO_API FileData : public vqstl::vector<char> {
public:
    explicit FileData(const char* openMode) noexcept : mode(openMode) {}

    /// Replaces the contents; a failure leaves none.
    bool Load(const char* path);

    /// Adds to the contents, which may move; a failure leaves their bytes as they were.
    bool LoadAndAppend(const char* path);

    /// The fopen mode with which files are opened.
    const char* mode;

private:
    bool Append(const char* path);
};

class REDOZUZO_API BinaryFileData : public FileData {
public:
    BinaryFileData() noexcept : FileData("rb") {}
};

/// Reads a small text file line by line. It may hold secrets: the text is wiped when it is released.
class REDOZUZO_API TextFileReader {
public:
    TextFileReader() noexcept = default;
    ~TextFileReader() { Close(); }

    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    /// Closes the previous file and reads all of this one.
    bool Load(const char* path);

    /// The next line, up to its first CR or LF, or null at the end. It may be changed in place and lasts until Close.
    char* ReadLine();

    /// Cuts a line in place at its first separator, into a name and a value without the white space around them.
    /// Without a separator it gives false and two null pointers.
    static bool Split(char* line, char** name, char** value, char separator = '=');

    void Close() noexcept;

private:
    char* m_buffer = nullptr;
    char* m_end = nullptr;
    char* m_position = nullptr;
};

/// The paths that match a pattern such as "/etc/*.pem", in the directory's own order. Wildcards count in the last
/// segment only, where letter case does not. A pattern without a directory matches nothing.
REDOZUZO_API vqstl::vector<vqstl::CStrA> GetFileList(const char* pattern);

/// The first path of GetFileList, or the empty string.
REDOZUZO_API vqstl::CStrA FindFirstMatchingFile(const char* pattern);

/// Creates an empty file in /tmp, which the caller removes, and gives its path. Where that fails it gives a numbered
/// name such as "vqs000001.tmp" and creates nothing.
REDOZUZO_API vqstl::CStrA GenerateTempFileName();

} // namespace vqsrv
