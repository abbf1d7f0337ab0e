#include <redozuzo/foundation/Path.hpp>

#include "foundation/Text.h"
#include "foundation/Trace.h"

#include <redozuzo/foundation/System.hpp>

#include <optional>
#include <span>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vqsrv {
namespace {

using vqstl::CStrA;

constexpr std::size_t NotFound = std::string_view::npos;

/// The characters that end a directory or a drive, in the paths of any platform.
constexpr std::string_view Separators = "/:\\";

std::optional<mode_t> FileType(const char* path)
{
    struct stat status {};
    return ::stat(text::OrEmpty(path), &status) == 0 ? std::optional(status.st_mode & S_IFMT) : std::nullopt;
}

std::string_view DirectoryOf(const char* path)
{
    const std::string_view whole = text::OrEmpty(path);
    return whole.substr(0, whole.rfind('/') + 1);
}

std::string_view NameOf(const char* path)
{
    return text::OrEmpty(path) + DirectoryOf(path).size();
}

std::size_t ExtensionDot(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    return path.find_first_of(Separators, dot) == NotFound ? dot : NotFound;
}

/// The segments that remain when "." and ".." have had their effect.
std::vector<std::string_view> ResolveSegments(std::string_view path)
{
    std::vector<std::string_view> segments;
    while (!(path = text::TrimLeft(path, "/")).empty()) {
        const std::string_view segment = path.substr(0, path.find('/'));
        path.remove_prefix(segment.size());
        if (segment != "." && segment != "..")
            segments.push_back(segment);
        else if (segment == ".." && !segments.empty())
            segments.pop_back();
    }
    return segments;
}

} // namespace

bool Path::IsRooted(const char* path)
{
    const trace::Scope scope("Path::IsRooted");
    return *text::OrEmpty(path) == '/';
}

bool Path::Exists(const char* path)
{
    const trace::Scope scope("Path::Exists");
    return FileType(path).has_value();
}

bool Path::IsFile(const char* path)
{
    const trace::Scope scope("Path::IsFile");
    return FileType(path) == mode_t{S_IFREG};
}

bool Path::IsDirectory(const char* path)
{
    const trace::Scope scope("Path::IsDirectory");
    return FileType(path) == mode_t{S_IFDIR};
}

void Path::SplitPath(const char* path, CStrA* directory, CStrA* name)
{
    const trace::Scope scope("Path::SplitPath");
    // Both are copied before either is stored, because the path may be the text of an output.
    CStrA directoryPart(DirectoryOf(path));
    CStrA namePart(NameOf(path));
    if (directory != nullptr)
        *directory = std::move(directoryPart);
    if (name != nullptr)
        *name = std::move(namePart);
}

CStrA Path::GetDirectoryName(const char* path)
{
    const trace::Scope scope("Path::GetDirectoryName");
    return CStrA(DirectoryOf(path));
}

CStrA Path::GetFileName(const char* path)
{
    const trace::Scope scope("Path::GetFileName");
    return CStrA(NameOf(path));
}

CStrA Path::GetFileNameWithoutExtension(const char* path)
{
    const trace::Scope scope("Path::GetFileNameWithoutExtension");
    const std::string_view name = NameOf(path);
    return CStrA(name.substr(0, name.rfind('.')));
}

CStrA Path::GetExtension(const char* path)
{
    const trace::Scope scope("Path::GetExtension");
    const std::string_view name = NameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == NotFound ? CStrA() : CStrA(name.substr(dot + 1));
}

bool Path::HasExtension(const char* path)
{
    const trace::Scope scope("Path::HasExtension");
    return ExtensionDot(text::OrEmpty(path)) != NotFound;
}

CStrA Path::ChangeExtension(const char* path, const char* extension)
{
    const trace::Scope scope("Path::ChangeExtension");
    const std::string_view whole = text::OrEmpty(path);
    CStrA changed(whole.substr(0, ExtensionDot(whole)));
    if (!text::IsNullOrEmpty(extension) && *extension != '.')
        changed += '.';
    changed.append(extension);
    return changed;
}

CStrA Path::Combine(std::size_t count, const char* const* parts)
{
    const trace::Scope scope("Path::Combine");
    CStrA combined;
    for (const char* part : std::span(parts, count)) {
        if (text::IsNullOrEmpty(part))
            continue;
        if (*part == '/')
            combined.clear();
        else if (!combined.empty() && Separators.find(combined.view().back()) == NotFound)
            combined += '/';
        combined.append(part);
    }
    return combined;
}

CStrA Path::Combine(const char* first, const char* second)
{
    const char* const parts[] = {first, second};
    return Combine(std::size(parts), parts);
}

CStrA Path::GetFullPath(const char* path)
{
    const trace::Scope scope("Path::GetFullPath");
    char directory[4096];
    if (IsRooted(path) || ::getcwd(directory, sizeof directory) == nullptr)
        return path;
    return Combine(directory, path);
}

CStrA Path::Normalize(const char* path)
{
    const trace::Scope scope("Path::Normalize");
    const CStrA full = GetFullPath(path);
    CStrA normal = IsRooted(full.c_str()) ? "/" : "";
    for (const std::string_view segment : ResolveSegments(full)) {
        if (!normal.empty() && normal != "/")
            normal += '/';
        normal.append(segment.data(), segment.size());
    }
    return normal;
}

CStrA Path::FileInApplicationDirectory(const char* name)
{
    const trace::Scope scope("Path::FileInApplicationDirectory");
    return Combine(System::GetApplicationDirectory().c_str(), name);
}

} // namespace vqsrv
