#pragma once

#include "foundation/Owned.h"
#include "foundation/Wire.h"

#include <redozuzo/foundation/RetCode.h>

#include <string>

namespace Zarn::VNIC {

/// The sole right, among threads and processes, to replace one token file. The lock is on the file's directory,
/// since the file itself is exchanged for a new one; it ends with the object or the process. Readers need none.
class LockedFile {
public:
    /// Follows symbolic links, and waits for the lock. Not getting it shows in Replace.
    explicit LockedFile(const char* path);
    ~LockedFile();

    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    /// Gives the existing file new contents, and keeps its mode and owner. Whatever happens on the way, a crash
    /// included, the file holds either all the old contents or all the new. Fails with
    /// VQSRV_RC_VitalFileOpenFailed or VQSRV_RC_VitalFileWriteFailed.
    VQSRV_RC Replace(wire::ByteSpan contents) const;

private:
    owned::Descriptor Open(const std::string& name, int flags) const;

    owned::Descriptor m_directory; // open exactly when the lock is held
    std::string m_name;
};

} // namespace Zarn::VNIC
