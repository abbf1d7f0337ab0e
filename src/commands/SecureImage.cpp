#include <redozuzo/commands/SecureImage.hpp>

#include "commands/PackageHeader.h"
#include "foundation/Trace.h"

#include <climits>

namespace Zarn::SecureFlash {
namespace {

constexpr std::string_view SignatureBegin = R"(--=</Begin VQ Signed File Fingerprint\>=--)";
constexpr std::string_view SignatureEnd = R"(--=</End VQ Signed File Fingerprint\>=--)";
constexpr std::string_view CertificateBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view CertificateEnd = "-----END CERTIFICATE-----";

constexpr std::uint8_t SupportedMajorVersion = 1;
constexpr std::size_t SubTargetSize = 1024;
constexpr std::uint32_t MaxTargets = 256;

/// The layout of the target list and of the instructions.
namespace Counted {
constexpr wire::U32 Count{0};
constexpr wire::Tail Items{4};
} // namespace Counted

/// Walks through a package. Each step passes over one part and gives its start, or logs what is wrong and gives null.
class Walker {
public:
    explicit Walker(wire::ByteSpan package) : m_rest(package) {}

    wire::ByteSpan Rest() const { return m_rest; }
    bool AtSignature() const { return Opens(SignatureBegin); }

    const std::uint8_t* Signature()
    {
        const std::uint8_t* const start = m_rest.data();
        if (!SkipThrough(SignatureEnd))
            return Fail("Can't find signature end marker");
        while (Opens(CertificateBegin)) {
            if (!SkipThrough(CertificateEnd))
                return Fail("Can't find certificate end marker");
        }
        return start;
    }

    const std::uint8_t* Header()
    {
        if (m_rest.size() < PackageHeader::Size || !Text().starts_with(PackageHeader::MagicText))
            return Fail("Can't locate package header");
        if (const wire::View header(m_rest); header[PackageHeader::MajorVersion] != SupportedMajorVersion) {
            VQ_LOG(Error, "SecureFlash: Invalid header version (%d.%d)\n", header[PackageHeader::MajorVersion],
                   header[PackageHeader::MinorVersion]);
            return nullptr;
        }
        return Skip(PackageHeader::Size);
    }

    const std::uint8_t* SubTarget()
    {
        return m_rest.size() >= SubTargetSize ? Skip(SubTargetSize) : Fail("Can't locate Sub-Target info");
    }

    const std::uint8_t* Targets()
    {
        const wire::View list(m_rest);
        if (!list.Holds(Counted::Count))
            return Fail("Can't locate target list");
        const std::uint32_t count = list[Counted::Count];
        if (count == 0 || count > MaxTargets) {
            VQ_LOG(Error, "SecureFlash: Invalid target count (%u)\n", count);
            return nullptr;
        }
        const std::size_t size = Counted::Items.offset + count * sizeof(_GUID);
        if (size > list.Size()) {
            VQ_LOG(Error, "SecureFlash: TargetListSize > ImageSize (%zu > %zu)\n", size, list.Size());
            return nullptr;
        }
        return Skip(size);
    }

    const std::uint8_t* Instructions()
    {
        const wire::View block(m_rest);
        if (!block.Holds(Counted::Count))
            return Fail("Can't locate instructions");
        const std::size_t size = block[Counted::Count];
        if (const std::size_t room = block[Counted::Items].size(); size > room) {
            VQ_LOG(Error, "SecureFlash: InstructionsSize > ImageSize (%zu > %zu)\n", size, room);
            return nullptr;
        }
        return Skip(Counted::Items.offset + size);
    }

private:
    static const std::uint8_t* Fail(const char* reason)
    {
        VQ_LOG(Error, "SecureFlash: %s\n", reason);
        return nullptr;
    }

    std::string_view Text() const { return wire::AsText(m_rest); }

    /// A marker opens a block only when something follows it.
    bool Opens(std::string_view marker) const { return m_rest.size() > marker.size() && Text().starts_with(marker); }

    const std::uint8_t* Skip(std::size_t count) { return std::exchange(m_rest, m_rest.subspan(count)).data(); }

    /// Passes over the marker's first occurrence and the line ends behind it.
    bool SkipThrough(std::string_view marker)
    {
        const std::size_t at = Text().find(marker);
        if (at == std::string_view::npos)
            return false;
        m_rest = wire::AsBytes(text::TrimLeft(Text().substr(at + marker.size()), "\r\n"));
        return true;
    }

    wire::ByteSpan m_rest;
};

/// A part of known size; that of an empty image reads as zeros.
wire::View ViewOf(const std::uint8_t* part, std::size_t size)
{
    return wire::View(wire::AsBytes(part, part != nullptr ? size : 0));
}

const _GUID* GuidAt(const std::uint8_t* bytes)
{
    static_assert(alignof(_GUID) == 1);
    return reinterpret_cast<const _GUID*>(bytes);
}

void TraceParts(const Image& image)
{
    VQ_LOG(Info, "SecureFlash: Payload size = %zu bytes\n", image.GetPayloadSize());
    VQ_LOG(Info, "SecureFlash: Device ID = %s\n", vqsrv::GUIDtoCStrA(*image.GetDeviceType()).c_str());
    for (int i = 0; const _GUID* const target = image.GetTarget(i); ++i)
        VQ_LOG(Info, "SecureFlash: Target %02d = %s\n", i + 1, vqsrv::GUIDtoCStrA(*target).c_str());
}

bool CannotLoad(const char* path)
{
    VQ_LOG(Error, "SecureFlash: Can't load: %s\n", text::OrEmpty(path));
    return false;
}

} // namespace

bool Image::Parse(const void* buffer, std::size_t size)
{
    VQ_LOG(Info, "SecureFlash: Image size = %zu bytes\n", size);
    *this = Image();

    // The flash command counts bytes in a signed 32-bit number.
    Walker walker(wire::AsBytes(buffer, buffer != nullptr && size <= INT_MAX ? size : 0));
    Image parts;
    const auto found = [](const std::uint8_t*& part, const std::uint8_t* start) { return (part = start) != nullptr; };
    if (walker.AtSignature() && !found(parts.m_signature, walker.Signature()))
        return false;
    if (!found(parts.m_header, walker.Header()) || !found(parts.m_subTarget, walker.SubTarget()) ||
        !found(parts.m_targets, walker.Targets()) || !found(parts.m_instructions, walker.Instructions()))
        return false;

    parts.m_image = static_cast<const std::uint8_t*>(buffer);
    parts.m_imageSize = size;
    parts.m_signatureSize = static_cast<std::size_t>(parts.m_header - parts.m_image);
    parts.m_payload = walker.Rest().data();
    parts.m_payloadSize = walker.Rest().size();
    *this = parts;
    TraceParts(*this);
    return true;
}

vqstl::CStrA Image::GetName() const
{
    return vqstl::CStrA(ViewOf(m_header, PackageHeader::Size)[PackageHeader::Name]);
}

vqstl::CStrA Image::GetVersionString() const
{
    return vqstl::CStrA(ViewOf(m_header, PackageHeader::Size)[PackageHeader::Version]);
}

vqsrv::FwVersion Image::GetVersion() const
{
    return vqsrv::FwVersion(GetVersionString().c_str());
}

const _GUID* Image::GetDeviceType() const
{
    return m_header != nullptr ? GuidAt(m_header + PackageHeader::DeviceType.offset) : nullptr;
}

const std::uint8_t* Image::GetFlags() const
{
    return m_header != nullptr ? m_header + PackageHeader::Flags.offset : nullptr;
}

std::uint32_t Image::GetFlagBits() const
{
    return ViewOf(m_header, PackageHeader::Size)[PackageHeader::Flags];
}

std::uint32_t Image::GetTargetCount() const
{
    return ViewOf(m_targets, wire::End(Counted::Count))[Counted::Count];
}

const _GUID* Image::GetTarget(int index) const
{
    if (index < 0 || std::cmp_greater_equal(index, GetTargetCount()))
        return nullptr;
    return GuidAt(m_targets + Counted::Items.offset) + index;
}

bool ImageFile::Load(const char* path)
{
    vqsrv::BinaryFileData data;
    if (!data.Load(path))
        return CannotLoad(path);
    VQ_LOG(Info, "SecureFlash: Image file = %s\n", path);
    return Adopt(data);
}

bool ImageFile::Load(const char* signaturePath, const char* componentPath)
{
    vqsrv::BinaryFileData data;
    if (!data.Load(signaturePath))
        return CannotLoad(signaturePath);
    if (!data.LoadAndAppend(componentPath))
        return CannotLoad(componentPath);
    VQ_LOG(Info, "SecureFlash: Component file = %s\n", componentPath);
    VQ_LOG(Info, "SecureFlash: Signature file = %s\n", signaturePath);
    return Adopt(data);
}

bool ImageFile::Adopt(vqsrv::BinaryFileData& data)
{
    m_data.swap(data);
    return Parse(m_data);
}

} // namespace Zarn::SecureFlash
