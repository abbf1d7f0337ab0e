#include <redozuzo/foundation/FileIo.hpp>

#include "foundation/Owned.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <redozuzo/foundation/Path.hpp>
#include <redozuzo/foundation/Util.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

int FileExists(const char* path)
{
    const trace::Scope scope("FileExists");
    return ::access(text::OrEmpty(path), F_OK) == 0 ? 1 : 0;
}

namespace vqsrv {
namespace {

std::atomic<long> s_TempFileNumber{1};

struct MeasuredFile {
    owned::File stream;
    std::size_t size;
};

/// Opens a file of at most `limit` bytes. It is measured by seeking, which also works for a device that holds a table.
std::optional<MeasuredFile> OpenAndMeasure(const char* path, const char* mode, std::size_t limit)
{
    owned::File stream(std::fopen(text::OrEmpty(path), (std::string(text::OrEmpty(mode)) + 'e').c_str()));
    struct stat status {};
    if (!stream || ::fstat(::fileno(stream.get()), &status) != 0 || S_ISDIR(status.st_mode))
        return std::nullopt;

    // The stream's own buffer would keep a copy of a key or password that nobody wipes.
    std::setvbuf(stream.get(), nullptr, _IONBF, 0);

    const long size = std::fseek(stream.get(), 0, SEEK_END) == 0 ? std::ftell(stream.get()) : -1;
    if (size < 0 || static_cast<std::size_t>(size) > limit || std::fseek(stream.get(), 0, SEEK_SET) != 0)
        return std::nullopt;
    return MeasuredFile{std::move(stream), static_cast<std::size_t>(size)};
}

/// Gives the number of bytes read, which may be less than was measured. A failure leaves none of them in the buffer.
std::optional<std::size_t> ReadAll(const MeasuredFile& file, char* buffer)
{
    const std::size_t count = std::fread(buffer, 1, file.size, file.stream.get());
    if (std::ferror(file.stream.get()) == 0)
        return count;
    SecureZeroMemory(buffer, count);
    return std::nullopt;
}

char* TrimInPlace(char* text)
{
    text[text::TrimRight(text).size()] = '\0';
    return text + (std::strlen(text) - text::TrimLeft(text).size());
}

} // namespace

bool FileData::Load(const char* path)
{
    const trace::Scope scope("FileData::Load");
    clear();
    return Append(path);
}

bool FileData::LoadAndAppend(const char* path)
{
    const trace::Scope scope("FileData::LoadAndAppend");
    return Append(path);
}

bool FileData::Append(const char* path)
{
    constexpr std::size_t Terminators = 2;

    const std::size_t start = size();
    const auto file = start <= MaxFileSize ? OpenAndMeasure(path, mode, MaxFileSize - start) : std::nullopt;
    if (!file)
        return false;

    // Growing fills with zeros and shrinking keeps them, so the terminators are there wherever the data end.
    resize(start + file->size + Terminators);
    const auto count = ReadAll(*file, data() + start);
    resize(start + count.value_or(0));
    return count.has_value();
}

bool TextFileReader::Load(const char* path)
{
    const trace::Scope scope("vqsrv::TextFileReader::Load");
    Close();
    const auto file = OpenAndMeasure(path, "rb", MaxFileSize);
    if (!file)
        return false;

    owned::Heap<char> buffer(static_cast<char*>(umalloc(file->size + 1)));
    const auto count = ReadAll(*file, buffer.get());
    if (!count)
        return false;
    m_buffer = m_position = buffer.release();
    m_end = m_buffer + *count;
    *m_end = '\0';
    return true;
}

char* TextFileReader::ReadLine()
{
    const trace::Scope scope("vqsrv::TextFileReader::ReadLine");
    if (m_position == m_end)
        return nullptr;

    char* const line = m_position;
    char* const feed = std::find(line, m_end, '\n');
    std::replace(line, feed, '\r', '\0');
    *feed = '\0';
    m_position = feed == m_end ? m_end : feed + 1;
    return line;
}

bool TextFileReader::Split(char* line, char** name, char** value, char separator)
{
    const trace::Scope scope("vqsrv::TextFileReader::Split");
    *name = nullptr;
    *value = nullptr;

    const std::string_view whole = text::OrEmpty(line);
    const std::size_t cut = whole.find(separator, whole.find_first_not_of(text::WhiteSpace));
    if (line == nullptr || cut == std::string_view::npos)
        return false;
    line[cut] = '\0';
    *name = TrimInPlace(line);
    *value = TrimInPlace(line + cut + 1);
    return true;
}

void TextFileReader::Close() noexcept
{
    const trace::Scope scope("vqsrv::TextFileReader::Clos");
    SecureZeroMemory(m_buffer, static_cast<std::size_t>(m_end - m_buffer));
    ufree(m_buffer);
    m_buffer = m_end = m_position = nullptr;
}

vqstl::vector<vqstl::CStrA> GetFileList(const char* pattern)
{
    const trace::Scope scope("GetFileList");
    vqstl::CStrA directory;
    vqstl::CStrA name;
    Path::SplitPath(pattern, &directory, &name);

    vqstl::vector<vqstl::CStrA> paths;
    if (const owned::Ptr<DIR, ::closedir> listing{::opendir(directory.c_str())}) {
        while (const dirent* entry = ::readdir(listing.get())) {
            if (::fnmatch(name.c_str(), entry->d_name, FNM_CASEFOLD) == 0)
                paths.emplace_back(Path::Combine(directory.c_str(), entry->d_name));
        }
    }
    return paths;
}

vqstl::CStrA FindFirstMatchingFile(const char* pattern)
{
    const trace::Scope scope("FindFirstMatchingFile");
    vqstl::vector<vqstl::CStrA> paths = GetFileList(pattern);
    return paths.empty() ? vqstl::CStrA() : std::move(paths[0]);
}

vqstl::CStrA GenerateTempFileName()
{
    const trace::Scope scope("GenerateTempFileName");
    vqstl::CStrA path(host::FixedPath("/tmp/vqsXXXXXX"));
    if (const owned::Descriptor file{::mkostemp(path.writable(), O_CLOEXEC)})
        return path;
    return vqstl::CStrA::Format("vqs%06ld.tmp", s_TempFileNumber++);
}

} // namespace vqsrv
