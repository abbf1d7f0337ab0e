#include "vnic/tokenstore/LockedFile.h"

#include "foundation/DescriptorIo.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace Zarn::VNIC {
namespace {

/// The owner comes first, because changing it clears bits of the mode.
bool CopyOwnerAndMode(int file, const struct stat& model)
{
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return false;
    const bool sameOwner = status.st_uid == model.st_uid && status.st_gid == model.st_gid;
    return (sameOwner || ::fchown(file, model.st_uid, model.st_gid) == 0) &&
           ::fchmod(file, model.st_mode & ALLPERMS) == 0;
}

} // namespace

LockedFile::LockedFile(const char* path)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error)
        return;
    m_name = real.filename();

    owned::Descriptor directory(::open(real.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory && TEMP_FAILURE_RETRY(::flock(directory.Get(), LOCK_EX)) == 0)
        m_directory = std::move(directory);
}

LockedFile::~LockedFile()
{
    // Closing is not enough: a child that another thread has forked meanwhile would keep the lock alive.
    if (m_directory)
        ::flock(m_directory.Get(), LOCK_UN);
}

VQSRV_RC LockedFile::Replace(wire::ByteSpan contents) const
{
    if (!m_directory)
        return VQSRV_RC_VitalFileOpenFailed;
    const int directory = m_directory.Get();

    // Renaming asks nothing of the old file, so opening it is what honours its permissions.
    const owned::Descriptor old = Open(m_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat status {};
    if (!old || ::fstat(old.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return VQSRV_RC_VitalFileOpenFailed;

    // Under the lock one name will do, and each save clears away what a killed one has left.
    const std::string draftName = m_name + ".new";
    ::unlinkat(directory, draftName.c_str(), 0);
    owned::Descriptor draft = Open(draftName, O_WRONLY | O_CREAT | O_EXCL);
    if (!draft)
        return errno == ENOSPC || errno == EDQUOT ? VQSRV_RC_VitalFileWriteFailed : VQSRV_RC_VitalFileOpenFailed;

    const bool complete = descriptor::WriteAll(draft.Get(), contents) && CopyOwnerAndMode(draft.Get(), status) &&
                          descriptor::Sync(draft.Get()) && draft.Close();
    if (!complete || ::renameat(directory, draftName.c_str(), directory, m_name.c_str()) != 0) {
        ::unlinkat(directory, draftName.c_str(), 0);
        return VQSRV_RC_VitalFileWriteFailed;
    }
    return descriptor::Sync(directory) ? VQSRV_RC_Success : VQSRV_RC_VitalFileWriteFailed;
}

owned::Descriptor LockedFile::Open(const std::string& name, int flags) const
{
    return owned::Descriptor(::openat(m_directory.Get(), name.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR));
}

} // namespace Zarn::VNIC
