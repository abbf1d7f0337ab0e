#pragma once

#include "vnic/tokenstore/LockedFile.h"
#include "vnic/tokenstore/TPMUtility.h"

namespace Zarn::VNIC {

/// The engine that keeps tokens in the host applications' token files, with the results that
/// <redozuzo/vnic/TokenStore.hpp> describes. Every operation reads the file afresh. Only the first save into a file
/// uses the TPM, for the file's IV and key material.
class TPMUtilityCFGImpl : public TPMUtility {
public:
    void SaveAppToken(SaveAppTokenRespForm& form) override;
    void RetrieveAppToken(RetrieveAppTokenRespForm& form) override;
    void RemoveAppToken(RemoveAppTokenRespForm& form) override;
    void GetAppIdsInBlob(TPMResponseForm& form, std::vector<vqstl::CStrA>& ids) override;

    /// Leaves `path` alone when the application has no directory.
    static void GetVitalFilePath(const vqstl::CStrA& hostAppId, vqstl::CStrA& path);

    /// Whether something exists at the path.
    static bool IsValidFilePath(const vqstl::CStrA& hostAppId, const vqstl::CStrA& path) noexcept;

    /// Of a file that is too large to be valid, reads just enough to show that.
    static VQSRV_RC ReadVitalFile(const vqstl::CStrA& hostAppId, secret::Bytes& bytes) noexcept;

    /// `file` is what LockVitalFile gave before the old contents were read.
    static VQSRV_RC WriteVitalFile(const vqstl::CStrA& hostAppId, wire::ByteSpan bytes,
                                   const LockedFile& file) noexcept;

    /// On success, `found` is false for an empty file and true for one that has been parsed into `image`.
    static VQSRV_RC FetchBlob(const vqstl::CStrA& hostAppId, AppTokenFixedBlob& image, bool& found);

private:
    static LockedFile LockVitalFile(const vqstl::CStrA& hostAppId);

    VQSRV_RC Save(const Operation& op, const SaveAppTokenRespForm& form);
    bool FormatImage(const vqstl::CStrA& hostAppId, AppTokenFixedBlob& image);
};

} // namespace Zarn::VNIC
