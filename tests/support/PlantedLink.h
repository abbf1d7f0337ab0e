#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace test {

/// Another user of the host.
constexpr uid_t Nobody = 65534;

/// Whether a link can be given to another user here, which only root may do.
inline bool CanPlantLinks()
{
    return ::geteuid() == 0;
}

/// Makes `name` in `directory`, which all may write and which is not sticky, a link to `target` that belongs to
/// another user, as if that user had planted it. Gives the link's path.
inline std::filesystem::path PlantLink(const std::filesystem::path& directory, const std::string& name,
                                       const std::filesystem::path& target)
{
    std::filesystem::create_directories(directory);
    std::filesystem::permissions(directory, std::filesystem::perms::all);
    const std::filesystem::path link = directory / name;
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(::lchown(link.c_str(), Nobody, Nobody), 0);
    return link;
}

} // namespace test
