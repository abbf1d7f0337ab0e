// Makes the simulated server ready before an example's main runs, so that the examples need not know of it.

#include "simulator/Machine.h"

namespace {

void WriteFirmwarePackage(const sim::Disk& disk)
{
    const sim::Package package{
        .version = "2.10 (06/01/2024)", .flags = sim::Package::Reboots, .payload = sim::Bytes(1 << 20, 0xA5)};
    disk.Write("/firmware.bin", sim::ToText(package.Signed()));
}

struct DemoMachine {
    DemoMachine()
    {
        sim::Machine& machine = sim::TheMachine();
        std::filesystem::current_path(machine.disk.Root());
        WriteFirmwarePackage(machine.disk);
    }
};

const DemoMachine s_demoMachine;

} // namespace
