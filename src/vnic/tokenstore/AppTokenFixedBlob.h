#pragma once

#include "foundation/Secret.h"
#include "foundation/Wire.h"

#include <redozuzo/foundation/RetCode.h>

#include <optional>

namespace Zarn::VNIC {

/// The image of a token file: the cipher's IV and key material, and ten slots that each hold an id with its
/// encrypted token. It knows nothing of files, the TPM or the cipher. Ids are compared byte for byte; where a
/// function does not look the id up, it only names the log context. A function that fails changes nothing.
class AppTokenFixedBlob {
public:
    static constexpr std::size_t Size = 770;
    static constexpr std::size_t MaxFileSize = 1024;
    static constexpr std::size_t IvSize = 16;
    static constexpr std::size_t KeySize = 32;

    /// Formats the image, with all slots free. False when the IV or the key material has the wrong size.
    bool Initialize(const vqstl::CStrA& hostAppId, wire::ByteSpan iv, wire::ByteSpan aesKey);

    /// Adopts a file's bytes if they are a valid image. What follows the image, up to MaxFileSize, is dropped.
    bool ParseFixedBlob(const vqstl::CStrA& hostAppId, wire::ByteSpan bytes);

    /// The token in the first slot that holds the id, or VQSRV_RC_AppIdNotFoundInBlob.
    VQSRV_RC GetAppToken(const vqstl::CStrA& hostAppId, secret::Bytes& encryptedToken) const;
    bool AppIdExistsInBlob(const vqstl::CStrA& hostAppId) const;

    /// Uses the first slot that holds the id, else the first free one. Fails with VQSRV_RC_InvalidSize or
    /// VQSRV_RC_NoFreeSlotInBlob.
    VQSRV_RC SetAppToken(const vqstl::CStrA& hostAppId, wire::ByteSpan encryptedToken);

    /// Frees every slot that holds the id.
    void RemoveAppToken(const vqstl::CStrA& hostAppId);

    /// Appends the id of every slot in use, in slot order.
    VQSRV_RC GetAppIdsInBlob(const vqstl::CStrA& hostAppId, std::vector<vqstl::CStrA>& ids) const;

    secret::Bytes GetAESKey() const;
    secret::Bytes GetIV() const;

    /// What goes into the file. Until the image is formatted or parsed, it is all zero and not valid.
    wire::ByteSpan Image() const { return m_image; }

private:
    wire::ByteSpan IdInSlot(std::size_t slot) const;
    std::optional<std::size_t> FindSlot(const vqstl::CStrA& hostAppId) const;
    std::optional<std::size_t> FindFreeSlot() const;

    template <std::size_t N>
    void SetAtOffset(wire::ByteSpan bytes, wire::Bytes<N> position);

    secret::Bytes m_image = secret::Bytes(Size);
};

} // namespace Zarn::VNIC
