// Makes the simulated server ready before an example's main runs, so that the examples need not know of it.

#include "simulator/Machine.h"

namespace {

struct DemoMachine {
    DemoMachine()
    {
        sim::Machine& machine = sim::TheMachine();
        std::filesystem::current_path(machine.disk.Root());
    }
};

const DemoMachine s_demoMachine;

} // namespace
