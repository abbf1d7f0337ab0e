#pragma once

#include "simulator/Packet.h"

#include <string>

#include <sys/types.h>

namespace sim {

/// The machine's TPM, for as long as the object lives: swtpm on a socket in the machine's disk. The emulator ends
/// with the object, or with the thread that made it if that dies first. Every failure throws.
class SoftwareTpm {
public:
    SoftwareTpm();
    ~SoftwareTpm();
    SoftwareTpm(const SoftwareTpm&) = delete;
    SoftwareTpm& operator=(const SoftwareTpm&) = delete;

    /// Makes a restricted RSA-2048 signing key persistent at 0x81010002, as a server's maker does. Gives its
    /// modulus; the exponent is 65537.
    Bytes ProvisionSigningKey(const std::string& password = "") const;

    /// Loads an object and leaves it there, as a program that dies does.
    void LeakObject() const;
    std::size_t LoadedObjectCount() const;

private:
    /// Sends one command, and gives what follows the response's header.
    Bytes Execute(std::uint16_t tag, std::uint32_t code, const Bytes& body) const;

    std::string m_directory;
    pid_t m_process = -1;
};

} // namespace sim
