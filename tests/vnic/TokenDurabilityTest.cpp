// What a crash, a full disk, missing rights or a second writer can do to a token file.

#include "support/FullDisk.h"
#include "support/PlantedLink.h"
#include "support/Tokens.h"

#include <csignal>

#include <linux/capability.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace {

using namespace test;
using namespace test::tokens;
using namespace Zarn::VNIC;
namespace fs = std::filesystem;

/// Runs an action in a child process, whose exit status is the action's result without its sign.
template <class Action>
pid_t Spawn(Action action)
{
    // _exit skips the exit handlers and buffers copied from the parent. An exit status has 8 bits,
    // so a result must be smaller than 256 in size.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(std::abs(action()));
    return child;
}

// Puts the sign back: a result of -5 leaves as status 5 and returns as -5. INT_MIN marks a child
// that was killed or could not be waited for.
VQSRV_RC ResultOf(pid_t child)
{
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? -WEXITSTATUS(status) : INT_MIN;
}

/// Makes file modes count for root too.
bool DropPrivileges()
{
    // Version 3 of the interface takes its sets in two parts, and zeros in both give up all
    // capabilities. The process cannot take them back, so this belongs in a child.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

/// Saves Token for Id in a child, and kills it as it enters its `limit`-th system call. Gives the calls it entered.
std::vector<long> SaveUntilKilled(std::size_t limit)
{
    // The child stops itself so that the parent can set its options before the save begins. If
    // tracing is refused, it ends without a stop and the list stays empty.
    const pid_t child = Spawn([] {
        const bool traced = ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 && ::raise(SIGSTOP) == 0;
        return traced ? SaveAppToken(Id, Token, Salt) : VQSRV_RC_GeneralFailure;
    });

    std::vector<long> calls;
    for (int status = 0; ::waitpid(child, &status, 0) == child && WIFSTOPPED(status);) {
        __ptrace_syscall_info call{};
        ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
        ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call);
        // The child stops at both the entry and the exit of a call, and only entries count. A
        // child killed at an entry never carries out that call. With SIZE_MAX the limit is not
        // reached, and the save runs to its end.
        if (call.op == PTRACE_SYSCALL_INFO_ENTRY)
            calls.push_back(static_cast<long>(call.entry.nr));
        if (calls.size() == limit)
            ::kill(child, SIGKILL);
        else
            ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    }
    return calls;
}

class TokenDurability : public TokenFileTest {
protected:
    // The images are declared further down but are still initialised before this body runs.
    TokenDurability() { SetFile(before); }

    // A result of 1 means the token file alone, with no unfinished file left beside it.
    std::ptrdiff_t FilesInDirectory() const
    {
        return std::distance(fs::directory_iterator(RealPath().parent_path()), fs::directory_iterator());
    }

    const std::string before = Image(Slot(OtherId(1)));
    const std::string after = Image(Slot(OtherId(1)) + Slot(Id));
};

TEST_F(TokenDurability, AProcessKilledAtAnySystemCallLeavesTheOldImageOrTheNew)
{
    ASSERT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success); // spares every child the start of OpenSSL
    std::vector<long> calls = SaveUntilKilled(SIZE_MAX);
    if (calls.empty())
        GTEST_SKIP() << "this system does not let a process trace its child";

    std::set<std::string> images;
    // Each round starts from the old image and kills the save one system call later than the round
    // before. The set must end up with exactly two members, so both outcomes occur and no mixture
    // does.
    for (std::size_t limit = 1; limit <= calls.size(); ++limit) {
        SetFile(before);
        SaveUntilKilled(limit);
        images.insert(File());

        // Neither the dead process's lock nor its unfinished file is in the way.
        ASSERT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success) << limit;
        ASSERT_EQ(FilesInDirectory(), 1) << limit;
    }
    EXPECT_THAT(images, testing::UnorderedElementsAre(before, after));

    // A power cut cannot be staged, but the order that survives one can be seen.
    std::erase_if(calls, [](long call) { return call != SYS_write && call != SYS_fsync && call != SYS_renameat; });
    // Joins neighbouring repeats, so several writes in a row count as one step.
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    // The new data must be flushed before the rename gives them the file's name, or a power cut
    // could leave the name on unwritten data. The flush after the rename is part of the order too.
    EXPECT_THAT(calls, ElementsAre(SYS_write, SYS_fsync, SYS_renameat, SYS_fsync));
}

TEST_F(TokenDurability, AFullDiskCostsNoToken)
{
    // An image has 770 bytes, so 769 leaves room for all but the last one. The limit is set in a
    // child and ends with it.
    for (const rlim_t room : {0U, 1U, 769U}) {
        const auto onFullDisk = [&](auto change) {
            return ResultOf(Spawn([&] {
                const test::FullDisk full(room);
                return change();
            }));
        };
        EXPECT_EQ(onFullDisk([] { return SaveAppToken(Id, Token, Salt); }), VQSRV_RC_VitalFileWriteFailed);
        EXPECT_EQ(onFullDisk([] { return RemoveAppTokenTPM(OtherId(1)); }), VQSRV_RC_VitalFileWriteFailed);
        EXPECT_EQ(File(), before);
        EXPECT_EQ(FilesInDirectory(), 1);
    }
}

TEST_F(TokenDurability, ProcessesThatSaveAndRemoveAtOnceLoseNothing)
{
    // Removing an id that is not stored succeeds, so the first round can start without a token.
    // Each process touches its own id only, and a lost update by another would show as a token
    // that is missing or back again.
    const auto churn = [](const vqstl::CStrA& id) {
        for (int round = 0; round < 20; ++round) {
            bool exists = true;
            if (RemoveAppTokenTPM(id) != 0 || AppIdExistsInTPM(id, exists) != 0 || exists)
                return VQSRV_RC_GeneralFailure;
            if (SaveAppToken(id, Token, Salt) != 0 || Retrieved(id) != Token)
                return VQSRV_RC_GeneralFailure;
        }
        return VQSRV_RC_Success;
    };
    const pid_t children[] = {Spawn([&] { return churn(OtherId(2)); }), Spawn([&] { return churn(OtherId(3)); })};

    EXPECT_EQ(churn(Id), VQSRV_RC_Success);

    for (const pid_t child : children)
        EXPECT_EQ(ResultOf(child), VQSRV_RC_Success);
    // Which id gets which slot depends on timing, so the order is left open. OtherId(1) was there
    // before and must survive.
    EXPECT_THAT(Listed(), testing::UnorderedElementsAre(Id, OtherId(1), OtherId(2), OtherId(3)));
}

TEST_F(TokenDurability, ASaveKeepsModeOwnerAndASymbolicLink)
{
    const std::string target = disk.Write("/persistent/tokens", before);
    fs::remove(RealPath());
    // A rename onto the link's own path would replace the link, so the save has to work on the
    // file it points to.
    fs::create_symlink(target, RealPath());
    // Only root can give a file away. Other users keep their own ids, and the check of the owner
    // is then weaker.
    const uid_t user = ::geteuid() == 0 ? Nobody : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? Nobody : ::getegid();
    ASSERT_EQ(::chown(target.c_str(), user, group), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);

    EXPECT_EQ(SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);

    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(std::tuple(status.st_mode & ALLPERMS, status.st_uid, status.st_gid), std::tuple(0660U, user, group));
    EXPECT_TRUE(fs::is_symlink(RealPath()));
    EXPECT_EQ(disk.Read("/persistent/tokens"), after);
}

TEST_F(TokenDurability, MissingRightsAreHonoured)
{
    const fs::path directory = RealPath().parent_path();
    // In order: a file that cannot be written, one that cannot be read, a directory that takes no
    // new file, and one that cannot be listed or opened for reading.
    const std::pair<mode_t, mode_t> cases[] = {{0700, 0400}, {0700, 0200}, {0500, 0600}, {0300, 0600}};
    for (const auto& [directoryMode, fileMode] : cases) {
        ::chmod(directory.c_str(), directoryMode);
        ::chmod(RealPath().c_str(), fileMode);
        // Canceled tells a failure to drop privileges apart from the expected refusal.
        const pid_t child = Spawn([] { return DropPrivileges() ? SaveAppToken(Id, Token, Salt) : VQSRV_RC_Canceled; });
        EXPECT_EQ(ResultOf(child), VQSRV_RC_VitalFileOpenFailed) << std::oct << directoryMode << ' ' << fileMode;
    }
    // Gives the directory its rights back, so the file can be read and cleaned up.
    fs::permissions(directory, fs::perms::owner_all);
    EXPECT_EQ(File(), before);
}

} // namespace
