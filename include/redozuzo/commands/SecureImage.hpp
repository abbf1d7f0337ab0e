// Signed firmware packages. Only their layout is checked here: it is the processor that verifies the signature.
//
//     signature block (optional) | header | sub-target information | target list | instructions | payload
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/FileIo.hpp>
#include <redozuzo/foundation/FirmwareVersion.hpp>
#include <redozuzo/foundation/Guid.hpp>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstddef>
#include <cstdint>

namespace Zarn::SecureFlash {

/// Where the parts of a package lie in a buffer, which must outlive the image. The parts may lie at any address, and
/// their numbers are little-endian. An empty image gives null pointers, zeros and empty texts. Any number of threads
/// may read an image while none parses into it.
class REDOZUZO_API Image {
public:
    enum FlagBit : std::uint32_t {
        RebootsProcessor = 1U << 0, ///< the processor reboots once the update is done
        NewerForm = 1U << 15,
    };

    Image() = default;
    Image(const void* buffer, std::size_t size) { Parse(buffer, size); }
    explicit Image(const vqsrv::BinaryFileData& data) { Parse(data); }

    /// What is not a package, or has 2 GiB or more, gives false and leaves the image empty; the log says why.
    bool Parse(const void* buffer, std::size_t size);
    bool Parse(const vqsrv::BinaryFileData& data) { return Parse(data.data(), data.size()); }

    /// The whole package, as it is sent to the processor.
    const std::uint8_t* GetImageBuffer() const { return m_image; }
    std::size_t GetImageSize() const { return m_imageSize; }

    /// The signature block with its certificates; null and 0 when there is none.
    const std::uint8_t* GetSignature() const { return m_signature; }
    std::size_t GetSignatureSize() const { return m_signatureSize; }

    /// The 160 bytes of the header, and its fields.
    const std::uint8_t* GetHeader() const { return m_header; }
    vqstl::CStrA GetName() const;
    vqstl::CStrA GetVersionString() const;
    vqsrv::FwVersion GetVersion() const;
    const _GUID* GetDeviceType() const;
    const std::uint8_t* GetFlags() const;
    std::uint32_t GetFlagBits() const;

    /// 1024 bytes.
    const std::uint8_t* GetSubTarget() const { return m_subTarget; }

    /// A 32-bit count, followed by that many GUIDs. An index outside the list gives null.
    const std::uint8_t* GetTargets() const { return m_targets; }
    std::uint32_t GetTargetCount() const;
    const _GUID* GetTarget(int index) const;

    /// A 32-bit size, followed by that many bytes.
    const std::uint8_t* GetInstructions() const { return m_instructions; }

    const std::uint8_t* GetPayloadBuffer() const { return m_payload; }
    std::size_t GetPayloadSize() const { return m_payloadSize; }

private:
    const std::uint8_t* m_image = nullptr;
    std::size_t m_imageSize = 0;
    const std::uint8_t* m_signature = nullptr;
    const std::uint8_t* m_header = nullptr;
    const std::uint8_t* m_subTarget = nullptr;
    const std::uint8_t* m_targets = nullptr;
    const std::uint8_t* m_instructions = nullptr;
    const std::uint8_t* m_payload = nullptr;
    std::size_t m_signatureSize = 0;
    std::size_t m_payloadSize = 0;
};

/// An image that owns its bytes, up to 128 MiB of them.
class REDOZUZO_API ImageFile : public Image {
public:
    ImageFile() = default;
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    /// Load a package from one file, or from its signature block and its component. When a file cannot be read the
    /// image stays as it was; when the bytes are no package it becomes empty. They throw std::bad_alloc.
    bool Load(const char* path);
    bool Load(const char* signaturePath, const char* componentPath);

private:
    bool Adopt(vqsrv::BinaryFileData& data);

    vqsrv::BinaryFileData m_data;
};

} // namespace Zarn::SecureFlash
