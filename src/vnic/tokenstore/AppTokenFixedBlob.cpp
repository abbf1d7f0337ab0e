#include "vnic/tokenstore/AppTokenFixedBlob.h"

#include "vnic/Operation.h"

namespace Zarn::VNIC {
namespace {

constexpr std::size_t SlotCount = 10;
constexpr std::size_t TokenSize = 32;

namespace Layout {
constexpr wire::Bytes<12> Header{0};
constexpr wire::Bytes<2> Version{12}; // 16 reserved bytes follow
constexpr wire::Bytes<AppTokenFixedBlob::IvSize> Iv{30};
constexpr wire::Bytes<AppTokenFixedBlob::KeySize> Key{46};
constexpr wire::Bytes<12> Trailer{758};

/// All zero in a free slot.
constexpr wire::Bytes<HostAppIdLength> Id(std::size_t slot)
{
    return {wire::End(Key) + slot * (HostAppIdLength + TokenSize)};
}

constexpr wire::Bytes<TokenSize> Token(std::size_t slot)
{
    return {wire::End(Id(slot))};
}

static_assert(wire::End(Token(SlotCount - 1)) == Trailer.offset && wire::End(Trailer) == AppTokenFixedBlob::Size);
} // namespace Layout

/// A field's bytes where they lie, so that no copy needs wiping. Empty when the image ends too soon.
template <std::size_t N>
wire::ByteSpan Field(wire::ByteSpan image, wire::Bytes<N> field)
{
    return wire::View(image).Take(field).value_or(wire::ByteSpan());
}

bool Equals(wire::ByteSpan bytes, std::string_view text)
{
    return wire::AsText(bytes) == text;
}

bool IsAllZero(wire::ByteSpan bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; });
}

} // namespace

template <std::size_t N>
void AppTokenFixedBlob::SetAtOffset(wire::ByteSpan bytes, wire::Bytes<N> position)
{
    wire::Writer(m_image).Set(position, bytes);
}

bool AppTokenFixedBlob::Initialize(const vqstl::CStrA& hostAppId, wire::ByteSpan iv, wire::ByteSpan aesKey)
{
    const Operation op(hostAppId, APP_TOKEN_FIXED_BLOB, "Initialize");
    if (iv.size() != IvSize)
        return op.Fail("Incorrect IV length", false);
    if (aesKey.size() != KeySize)
        return op.Fail("Incorrect AES Key length", false);

    secret::Wipe(m_image);
    SetAtOffset(wire::AsBytes(VQS_VNIC_HDR), Layout::Header);
    SetAtOffset(wire::AsBytes(SCHEMA_VERSION), Layout::Version);
    SetAtOffset(iv, Layout::Iv);
    SetAtOffset(aesKey, Layout::Key);
    SetAtOffset(wire::AsBytes(VQS_VNIC_TRL), Layout::Trailer);
    return true;
}

bool AppTokenFixedBlob::ParseFixedBlob(const vqstl::CStrA& hostAppId, wire::ByteSpan bytes)
{
    const Operation op(hostAppId, APP_TOKEN_FIXED_BLOB, "ParseFixedBlob");
    if (bytes.size() > MaxFileSize)
        return op.Fail("Blob Mismatch: Blob length greater than NV_RECORD_BUFFER", false);
    // A truncated file has no trailer, so whatever passes this check is a whole image.
    if (!Equals(Field(bytes, Layout::Header), VQS_VNIC_HDR) || !Equals(Field(bytes, Layout::Trailer), VQS_VNIC_TRL))
        return op.Fail("Blob Header Trailer Mismatch", false);
    if (!Equals(Field(bytes, Layout::Version), SCHEMA_VERSION))
        return op.Fail("Blob Schema version Mismatch", false);
    if (IsAllZero(Field(bytes, Layout::Iv)) || IsAllZero(Field(bytes, Layout::Key)))
        return op.Fail("Blob Mismatch : IV or AES Key is empty", false);

    m_image = secret::Copy(bytes.first(Size));
    return true;
}

VQSRV_RC AppTokenFixedBlob::GetAppToken(const vqstl::CStrA& hostAppId, secret::Bytes& encryptedToken) const
{
    const Operation op(hostAppId, APP_TOKEN_FIXED_BLOB, "GetAppToken");
    const auto slot = FindSlot(hostAppId);
    if (!slot)
        return op.Fail("TPM_AppIdNotFoundInBlob", VQSRV_RC_AppIdNotFoundInBlob);
    encryptedToken = secret::Copy(Field(m_image, Layout::Token(*slot)));
    return VQSRV_RC_Success;
}

bool AppTokenFixedBlob::AppIdExistsInBlob(const vqstl::CStrA& hostAppId) const
{
    return FindSlot(hostAppId).has_value();
}

VQSRV_RC AppTokenFixedBlob::SetAppToken(const vqstl::CStrA& hostAppId, wire::ByteSpan encryptedToken)
{
    const Operation op(hostAppId, APP_TOKEN_FIXED_BLOB, "SetAppToken");
    const wire::ByteSpan id = wire::AsBytes(hostAppId);
    if (id.size() != HostAppIdLength)
        return op.Fail("TPM_InvalidSize : HostAppId", VQSRV_RC_InvalidSize);
    if (encryptedToken.size() != TokenSize)
        return op.Fail("TPM_InvalidSize : Encrypted AppToken", VQSRV_RC_InvalidSize);
    if (IsAllZero(id))
        return op.Fail("TPM_InvalidSize : All Zeros HostAppId", VQSRV_RC_InvalidSize);

    const auto held = FindSlot(hostAppId);
    const auto slot = held ? held : FindFreeSlot();
    if (!slot)
        return op.Fail("TPM_NoFreeSlotInBlob : All Slots Filled", VQSRV_RC_NoFreeSlotInBlob);
    SetAtOffset(id, Layout::Id(*slot));
    SetAtOffset(encryptedToken, Layout::Token(*slot));
    return VQSRV_RC_Success;
}

void AppTokenFixedBlob::RemoveAppToken(const vqstl::CStrA& hostAppId)
{
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        if (Equals(IdInSlot(slot), hostAppId)) {
            SetAtOffset({}, Layout::Id(slot));
            SetAtOffset({}, Layout::Token(slot));
        }
    }
}

VQSRV_RC AppTokenFixedBlob::GetAppIdsInBlob(const vqstl::CStrA& hostAppId, std::vector<vqstl::CStrA>& ids) const
{
    const Operation op(hostAppId, APP_TOKEN_FIXED_BLOB, "GetAppIdsInBlob");
    return op.Guard([&] {
        for (std::size_t slot = 0; slot < SlotCount; ++slot) {
            if (!IsAllZero(IdInSlot(slot)))
                ids.emplace_back(wire::AsText(IdInSlot(slot)));
        }
        return VQSRV_RC_Success;
    });
}

secret::Bytes AppTokenFixedBlob::GetAESKey() const
{
    return secret::Copy(Field(m_image, Layout::Key));
}

secret::Bytes AppTokenFixedBlob::GetIV() const
{
    return secret::Copy(Field(m_image, Layout::Iv));
}

wire::ByteSpan AppTokenFixedBlob::IdInSlot(std::size_t slot) const
{
    return Field(m_image, Layout::Id(slot));
}

std::optional<std::size_t> AppTokenFixedBlob::FindSlot(const vqstl::CStrA& hostAppId) const
{
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        if (Equals(IdInSlot(slot), hostAppId))
            return slot;
    }
    return std::nullopt;
}

std::optional<std::size_t> AppTokenFixedBlob::FindFreeSlot() const
{
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        if (IsAllZero(IdInSlot(slot)))
            return slot;
    }
    return std::nullopt;
}

} // namespace Zarn::VNIC
