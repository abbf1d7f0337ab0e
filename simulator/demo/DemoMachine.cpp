// Makes the simulated server ready before an example's main runs, so that the examples need not know of it.

#include "simulator/HttpsServer.h"
#include "simulator/Machine.h"
#include "simulator/PciListing.h"
#include "simulator/Smbios.h"
#include "simulator/SoftwareTpm.h"
#include "simulator/TokenFiles.h"

namespace {

void WriteFirmwarePackage(const sim::Disk& disk)
{
    const sim::Package package{
        .version = "2.10 (06/01/2024)", .flags = sim::Package::Reboots, .payload = sim::Bytes(1 << 20, 0xA5)};
    disk.Write("/firmware.bin", sim::ToText(package.Signed()));
}

void AnnounceVirtualNic(const sim::Disk& disk, const sim::HttpsServer& server)
{
    sim::Smbios table;
    table.AddSystem();
    table.AddHostInterface({sim::RedfishOverIp{.servicePort = server.Port()}.Encode()});
    table.Install(disk);
}

struct DemoMachine {
    DemoMachine()
    {
        std::filesystem::current_path(machine.disk.Root());
        WriteFirmwarePackage(machine.disk);
        AnnounceVirtualNic(machine.disk, server);
        machine.pciListing = sim::PciListing(sim::Family::Older);
        sim::InstallTokenFile("1c9d");
    }

    sim::Machine& machine = sim::TheMachine();
    sim::SoftwareTpm tpm; // before the server, so that the emulator is started while there is one thread
    sim::HttpsServer server;
};

const DemoMachine s_demoMachine;

} // namespace
