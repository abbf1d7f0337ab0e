// The host seam: the one place where the library meets what only a real server has.
//
// There are two implementations, chosen at link time: Host.cpp beside this file, and the simulator's. Every function
// may be called from any thread. Those that stand for a system call report failure as it does, through errno.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace host {

// --- Time ---

/// Time since an arbitrary start. It never goes back; every time limit is measured with it.
std::chrono::microseconds Now();

/// Pauses the calling thread for the whole duration, signals notwithstanding.
void Sleep(std::chrono::microseconds duration);

/// The time of day, for time stamps and seeds.
std::chrono::system_clock::time_point WallClock();

// --- The driver's device nodes: one whole packet per write and per read ---

bool DeviceExists(const char* path);

/// Opens a node for exclusive use; gives its descriptor or -1.
int OpenDevice(const char* path);
void CloseDevice(int device);

ssize_t WriteDevice(int device, std::span<const std::uint8_t> packet);
ssize_t ReadDevice(int device, std::span<std::uint8_t> buffer);

/// Waits for a packet: 1 when a read is worth trying, 0 when the wait ran out, -1 on failure.
int PollDevice(int device, std::chrono::milliseconds wait);

// --- Files ---

/// Where one of the library's fixed, absolute paths lies on this host. Paths given by a caller never pass through.
std::string FixedPath(std::string_view path);

// --- The PCI listing ---

inline constexpr const char* PciListingCommand = "/bin/esxcli hardware pci list";

/// Starts the listing command; gives its output, or null.
std::FILE* OpenPciListing();

/// Ends what OpenPciListing started; gives the command's wait status.
int ClosePciListing(std::FILE* listing);

// --- The TPM ---

/// tpm2-tss complains on standard error about a route that leads nowhere, so a route says what to look for first.
struct TpmRoute {
    std::string tcti;        ///< "name" or "name:configuration", for the TCTI loader of tpm2-tss
    std::string mustExist{}; ///< unless empty, a path that must be there
    std::string mustOpen{};  ///< unless empty, a device that must be free for reading and writing
};

/// The ways to reach the TPM, in the order in which to try them.
std::vector<TpmRoute> TpmRoutes();

// --- The virtual NIC ---

struct ServiceAddress {
    std::string address; ///< dotted IPv4
    std::uint16_t port;
};

/// Where the Redfish service is looked for when the SMBIOS table does not lead to it.
ServiceAddress DefaultService();

/// Waits for the outcome of a non-blocking connect: 1 when there is one, 0 when the wait ran out, -1 on failure.
int PollConnect(int socket, std::chrono::milliseconds wait);

bool IsRoot();

} // namespace host
