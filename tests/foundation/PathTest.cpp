#include "support/Test.h"

#include <redozuzo/foundation/FileIo.h>
#include <redozuzo/foundation/Path.hpp>
#include <redozuzo/foundation/System.hpp>

namespace {

using vqsrv::Path;

TEST(Path, IsTakenApart)
{
    const struct {
        const char *path, *directory, *name, *stem, *extension;
        bool hasExtension;
    } cases[] = {
        {"/a/b.tar.gz", "/a/", "b.tar.gz", "b.tar", "gz", true},
        {"a.d/b", "a.d/", "b", "b", "", false},
        {"a.d/", "a.d/", "", "", "", false},
        {".profile", "", ".profile", "", "profile", true},
        {"b.", "", "b.", "b", "", true},
        {"a.d\\b", "", "a.d\\b", "a", "d\\b", false},
        {nullptr, "", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(Path::GetDirectoryName(c.path), c.directory);
        EXPECT_EQ(Path::GetFileName(c.path), c.name);
        EXPECT_EQ(Path::GetFileNameWithoutExtension(c.path), c.stem);
        EXPECT_EQ(Path::GetExtension(c.path), c.extension);
        EXPECT_EQ(Path::HasExtension(c.path), c.hasExtension);
    }

    vqstl::CStrA path(std::string_view("/usr/lib"));
    vqstl::CStrA name;
    Path::SplitPath(path.c_str(), &path, &name);
    Path::SplitPath("/other/name", nullptr, nullptr);
    EXPECT_EQ(path, "/usr/");
    EXPECT_EQ(name, "lib");
}

TEST(Path, GetsAnotherExtension)
{
    EXPECT_EQ(Path::ChangeExtension("a.b.c", "d"), "a.b.d");
    EXPECT_EQ(Path::ChangeExtension("a.b/c", ".d"), "a.b/c.d");
    EXPECT_EQ(Path::ChangeExtension("a.b:c", "d"), "a.b:c.d");
    EXPECT_EQ(Path::ChangeExtension("a.b", ""), "a");
    EXPECT_EQ(Path::ChangeExtension("a.b", nullptr), "a");
}

TEST(Path, IsCombinedFromTheLastRootedPart)
{
    const std::pair<std::vector<const char*>, const char*> cases[] = {{{"a", nullptr, "", "b/", "c"}, "a/b/c"},
                                                                      {{"/a", "b", "/c", "d"}, "/c/d"},
                                                                      {{"c:", "a\\", "b"}, "c:a\\b"},
                                                                      {{}, ""}};
    for (const auto& [parts, combined] : cases)
        EXPECT_EQ(Path::Combine(parts.size(), parts.data()), combined);
    EXPECT_EQ(Path::FileInApplicationDirectory("tool.conf"), "./tool.conf");
}

TEST(Path, IsNormalisedWithoutLeavingTheRoot)
{
    const std::pair<const char*, const char*> cases[] = {{"/a//./b/", "/a/b"},
                                                         {"/..", "/"},
                                                         {"//", "/"},
                                                         {"/first/../b", "/b"},
                                                         {"/a/b/./../../../c", "/c"},
                                                         {"/a/.../..b", "/a/.../..b"},
                                                         {"/c:/d", "/c:/d"}};
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(Path::Normalize(path), normal);

    const std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(Path::GetFullPath("a/../b"), (here / "a/../b").c_str());
    EXPECT_EQ(Path::Normalize("a/../b"), (here / "b").c_str());
}

TEST(Path, StaysRelativeWhenTheWorkingDirectoryIsGone)
{
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(test::disk.Path("/gone"));

    EXPECT_EQ(Path::GetFullPath("a/b"), "a/b");
    EXPECT_EQ(Path::Normalize("../a//b"), "a/b");
}

TEST(Path, TellsFilesFromDirectories)
{
    test::disk.Write("/directory/file", "");
    const auto kind = [](const char* path) {
        return std::tuple(FileExists(path), Path::Exists(path), Path::IsFile(path), Path::IsDirectory(path));
    };
    EXPECT_EQ(kind("directory/file"), std::tuple(1, true, true, false));
    EXPECT_EQ(kind("directory"), std::tuple(1, true, false, true));
    EXPECT_EQ(kind("/dev/null"), std::tuple(1, true, false, false));
    EXPECT_EQ(kind("missing"), std::tuple(0, false, false, false));
}

TEST(System, HasNoApplicationPathAndNoPhysicalMemory)
{
    char byte = 0;
    EXPECT_EQ(vqsrv::System::GetApplicationPath(), "");
    EXPECT_FALSE(vqsrv::System::ReadPhysicalMemory(0xF0000, &byte, 1));
}

} // namespace
