#include <redozuzo/commands/Status.hpp>

#include "commands/OwnChannel.h"
#include "foundation/Trace.h"

#include <atomic>

namespace Zarn {
namespace {

using OXBY::CMD::GetStatus;

std::atomic<int> s_Generation{0};

bool Query(GetStatus& status, PELL::Channel* channel, const char* operation)
{
    if (WithChannel(channel, [&](PELL::Channel& open) { return status.Query(&open); }))
        return true;
    ReportFailure(operation, status);
    return false;
}

template <class T, class Value>
void StoreIfAsked(T* place, Value value)
{
    if (place != nullptr)
        *place = value;
}

} // namespace

bool GetFirmwareVersion(PELL::Channel* channel, int* major, int* minor, int* generation, OXBY::DATE* date)
{
    const trace::Scope scope("GetFirmwareVersion");
    GetStatus status(nullptr);
    if (!Query(status, channel, "Zarn::GetFirmwareVersion"))
        return false;

    StoreIfAsked(major, status.Major());
    StoreIfAsked(minor, status.Minor());
    StoreIfAsked(generation, status.Generation());
    StoreIfAsked(date, status.Date());
    int unknown = 0;
    s_Generation.compare_exchange_strong(unknown, status.Generation());
    return true;
}

bool GetFirmwareVersion(PELL::Channel* channel, vqsrv::FwVersion* version)
{
    const trace::Scope scope("GetFirmwareVersion");
    GetStatus status(nullptr);
    if (version == nullptr || !Query(status, channel, "Zarn::GetFirmwareVersion"))
        return false;

    version->generation = status.Generation();
    version->major = status.Major();
    version->minor = status.Minor();
    version->year = status.Date().Year();
    version->month = status.Date().Month();
    version->day = status.Date().Day();
    return true;
}

std::uint32_t GetPackedFirmwareVersion(PELL::Channel* channel)
{
    const trace::Scope scope("GetPackedFirmwareVersion");
    int major = 0;
    int minor = 0;
    int generation = 0;
    if (!GetFirmwareVersion(channel, &major, &minor, &generation, nullptr))
        return 0;
    return static_cast<std::uint32_t>(generation << 16 | major << 8 | minor) << 8;
}

int GetGeneration(PELL::Channel* channel)
{
    const trace::Scope scope("GetGeneration");
    if (s_Generation == 0)
        GetFirmwareVersion(channel, nullptr, nullptr, nullptr, nullptr);
    return s_Generation;
}

GetStatus::SecurityState GetSecurityState(PELL::Channel* channel)
{
    const trace::Scope scope("GetSecurityState");
    GetStatus status(nullptr);
    return Query(status, channel, "Zarn::GetSecurityState") ? status.Security() : GetStatus::Unknown;
}

vqstl::CStrA GetFirmwareVersionString(PELL::Channel* channel)
{
    const trace::Scope scope("GetFirmwareVersionString");
    GetStatus status(nullptr);
    return Query(status, channel, "Zarn::GetFirmwareVersionString") ? status.GetFirmwareVersionString() : "";
}

vqstl::CStrA GetPassString(PELL::Channel* channel)
{
    const trace::Scope scope("GetPassString");
    return WithChannel(channel, [](PELL::Channel& open) {
        OXBY::CMD::LegacyFlash command(&open);
        if (command.ExecuteCommand())
            return command.PassString();
        ReportFailure("Zarn::GetPassString", command);
        return vqstl::CStrA();
    });
}

} // namespace Zarn
