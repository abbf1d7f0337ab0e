#pragma once

#include "platform/Host.h"
#include "simulator/Clock.h"
#include "simulator/Driver.h"
#include "simulator/Processor.h"

#include <filesystem>
#include <optional>
#include <string>

namespace sim {

/// A temporary directory that stands for the host's "/", removed with the object.
class Disk {
public:
    Disk();
    ~Disk();
    Disk(const Disk&) = delete;
    Disk& operator=(const Disk&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

    /// Where a path of the simulated host really lies.
    std::string Path(std::string_view path) const;

    /// Creates or replaces a file, with the directories above it; gives where it really lies.
    std::string Write(std::string_view path, std::string_view contents) const;

    /// A file's contents; empty when there is none.
    std::string Read(std::string_view path) const;

private:
    std::filesystem::path m_root;
};

/// The simulated server: all that the library reaches through the host seam.
struct Machine {
    Disk disk;
    Clock clock;
    Processor processor{clock};
    Driver driver{clock, processor};

    bool isRoot = true;

    /// What the PCI listing command prints and how it ends; without an output it cannot be started.
    std::optional<std::string> pciListing = "";
    int pciListingStatus = 0;
    int pciListingRuns = 0;

    std::vector<host::TpmRoute> tpmRoutes;

    /// Nothing listens on this port, until a server puts its own here.
    host::ServiceAddress defaultService{"127.0.0.1", 1};

    /// Whether waits for a connection run out, as when packets are lost on the way.
    bool connectsTimeOut = false;
};

/// The one machine of this process, made on first use. Like the library's own state, it is never reset.
Machine& TheMachine();

} // namespace sim
