/*
 * Provides the simulated host's file system, a temporary directory that Disk creates, maps paths
 * into and deletes, and the single Machine that holds it for the process.
 */
#include "simulator/Machine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace sim {

Disk::Disk()
{
    std::string pattern = std::filesystem::temp_directory_path() / "redozuzo-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), pattern);
    m_root = pattern;
    std::filesystem::create_directory(m_root / "tmp");
}

Disk::~Disk()
{
    std::error_code ignored;
    // The overload with an error_code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_root, ignored);
}

std::string Disk::Path(std::string_view path) const
{
    // Joined as text, because the / operator of std::filesystem::path drops the left side when the
    // right one is absolute.
    return m_root.string().append(path.starts_with('/') ? "" : "/").append(path);
}

std::string Disk::Write(std::string_view path, std::string_view contents) const
{
    const std::filesystem::path real = Path(path);
    std::filesystem::create_directories(real.parent_path());
    std::ofstream file(real, std::ios::binary);
    // This throws at once if opening the file has already failed.
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file << contents << std::flush;
    return real;
}

std::string Disk::Read(std::string_view path) const
{
    std::ostringstream contents;
    contents << std::ifstream(Path(path), std::ios::binary).rdbuf();
    return contents.str();
}

Machine& TheMachine()
{
    static Machine machine;
    return machine;
}

} // namespace sim
