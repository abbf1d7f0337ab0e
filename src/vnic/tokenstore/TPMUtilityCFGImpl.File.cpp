// Finding, reading and writing a token file.

#include "vnic/tokenstore/TPMUtilityCFGImpl.h"

#include "platform/Host.h"
#include "vnic/Operation.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace Zarn::VNIC {
namespace {

/// Empty for an application without a directory.
std::string TokenFileOf(const vqstl::CStrA& hostAppId)
{
    const std::string_view directory = VitalDirectoryOf(hostAppId);
    return directory.empty() ? "" : host::FixedPath(directory).append(VITAL_BLOB_FILE.view());
}

VQSRV_RC Locate(const Operation& op, const vqstl::CStrA& hostAppId, vqstl::CStrA& path)
{
    TPMUtilityCFGImpl::GetVitalFilePath(hostAppId, path);
    if (!TPMUtilityCFGImpl::IsValidFilePath(hostAppId, path))
        return op.Fail("TPM_InvalidVitalFilePath", VQSRV_RC_InvalidVitalFilePath);
    return VQSRV_RC_Success;
}

bool ReadAll(int file, std::span<std::uint8_t> buffer)
{
    while (!buffer.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(::read(file, buffer.data(), buffer.size()));
        if (count <= 0)
            return false;
        buffer = buffer.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

VQSRV_RC Read(const Operation& op, const char* path, secret::Bytes& bytes)
{
    // Without O_NONBLOCK, a pipe in the file's place would be waited on for ever.
    const owned::Descriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file)
        return op.Fail("TPM_VitalFileOpenFailed", VQSRV_RC_VitalFileOpenFailed);

    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return op.Fail("Unable to Determine fileSize: TPM_VitalFileReadFailed", VQSRV_RC_VitalFileReadFailed);

    bytes.resize(static_cast<std::size_t>(std::min<off_t>(status.st_size, AppTokenFixedBlob::MaxFileSize + 1)));
    if (!ReadAll(file.Get(), bytes))
        return op.Fail("Read Blob Failed: TPM_VitalFileReadFailed", VQSRV_RC_VitalFileReadFailed);
    return VQSRV_RC_Success;
}

VQSRV_RC Write(const Operation& op, const LockedFile& file, wire::ByteSpan bytes)
{
    const VQSRV_RC result = file.Replace(bytes);
    if (result == VQSRV_RC_VitalFileOpenFailed)
        op.Error("TPM_VitalFileOpenFailed");
    else if (result != VQSRV_RC_Success)
        op.Error("VQSRV_RC_VitalFileWriteFailed");
    return result;
}

} // namespace

void TPMUtilityCFGImpl::GetVitalFilePath(const vqstl::CStrA& hostAppId, vqstl::CStrA& path)
{
    const Operation op(hostAppId, TPM_UTILITY_CFG_IMPL, "GetVitalFilePath");
    try {
        if (const std::string file = TokenFileOf(hostAppId); !file.empty())
            path = file.c_str();
        else
            op.Error("Vital Path Mapping Not Found for hostApp");
    } catch (const std::exception&) {
        op.Caught();
    }
}

bool TPMUtilityCFGImpl::IsValidFilePath(const vqstl::CStrA& hostAppId, const vqstl::CStrA& path) noexcept
{
    const Operation op(hostAppId, TPM_UTILITY_CFG_IMPL, "IsValidFilePath");
    if (path.empty())
        return op.Fail("FilePath is empty", false);
    op.Info("File Path is: %s", path.c_str());
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

VQSRV_RC TPMUtilityCFGImpl::ReadVitalFile(const vqstl::CStrA& hostAppId, secret::Bytes& bytes) noexcept
{
    const Operation op(hostAppId, TPM_UTILITY_CFG_IMPL, "ReadVitalFile");
    try {
        bytes.clear();
        vqstl::CStrA path;
        const VQSRV_RC located = Locate(op, hostAppId, path);
        return located == VQSRV_RC_Success ? Read(op, path.c_str(), bytes) : located;
    } catch (...) {
        return op.Caught("Generic Exception ", "Unknown Exception ");
    }
}

VQSRV_RC TPMUtilityCFGImpl::WriteVitalFile(const vqstl::CStrA& hostAppId, wire::ByteSpan bytes,
                                           const LockedFile& file) noexcept
{
    const Operation op(hostAppId, TPM_UTILITY_CFG_IMPL, "WriteVitalFile");
    try {
        vqstl::CStrA path;
        const VQSRV_RC located = Locate(op, hostAppId, path);
        return located == VQSRV_RC_Success ? Write(op, file, bytes) : located;
    } catch (...) {
        return op.Caught();
    }
}

VQSRV_RC TPMUtilityCFGImpl::FetchBlob(const vqstl::CStrA& hostAppId, AppTokenFixedBlob& image, bool& found)
{
    const Operation op(hostAppId, TPM_UTILITY_CFG_IMPL, "FetchBlob");
    return op.Guard([&]() -> VQSRV_RC {
        secret::Bytes bytes;
        if (const VQSRV_RC result = ReadVitalFile(hostAppId, bytes); result != VQSRV_RC_Success)
            return op.Fail("ReadVitalFile Failed", result);
        if (!bytes.empty() && !image.ParseFixedBlob(hostAppId, bytes))
            return op.Fail("TPM_ParseBlobError", VQSRV_RC_ParseBlobError);
        found = !bytes.empty();
        return VQSRV_RC_Success;
    });
}

LockedFile TPMUtilityCFGImpl::LockVitalFile(const vqstl::CStrA& hostAppId)
{
    return LockedFile(TokenFileOf(hostAppId).c_str());
}

} // namespace Zarn::VNIC
