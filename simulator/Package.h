#pragma once

#include "simulator/Packet.h"

#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace sim {

/// The SHA-256 digest that a package's signature block gives for all that follows it.
class Fingerprint {
public:
    Fingerprint();

    void Add(std::span<const std::uint8_t> bytes);

    /// The digest of what has been added so far, in hexadecimal.
    std::string Text() const;

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> m_context;
};

/// A firmware package, as its maker builds it. The device's GUID is sixteen bytes 0xD0; that of the first target is
/// sixteen bytes 1, and so on.
struct Package {
    static constexpr std::string_view Magic{"VQIMAGE\0", 8};
    static constexpr std::size_t HeaderSize = 160;

    enum Flag : std::uint32_t { Reboots = 1U << 0, NewerForm = 1U << 15 };

    std::string name = "Zarn 5 firmware";
    std::string version = "2.10";
    std::uint32_t flags = 0;
    std::size_t targets = 1;
    Bytes instructions = ToBytes("write bank 1");
    Bytes payload = ToBytes("new firmware");
    std::size_t certificates = 1;
    std::string lineEnd = "\n";

    /// Everything from the header on.
    Bytes Component() const;

    /// The signature block with its certificates.
    Bytes Signature() const;

    /// The two in one.
    Bytes Signed() const;
};

} // namespace sim
