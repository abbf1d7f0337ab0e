// Detection by PCI ids.

#include <redozuzo/hostapp/GeneralUtil.hpp>

#include "foundation/Owned.h"
#include "foundation/Text.h"
#include "platform/Host.h"
#include "vnic/Operation.h"

#include <redozuzo/Settings.h>

#include <optional>

namespace Zarn::UTIL {
namespace {

using VNIC::Operation;

constexpr int ListingTries = 10;
constexpr std::chrono::seconds RetryPause{10};

std::optional<std::string> RunListing(const Operation& op)
{
    op.Info("Executing command: %s", host::PciListingCommand);
    owned::Ptr<std::FILE, host::ClosePciListing> pipe(host::OpenPciListing());
    if (!pipe) {
        op.Error("popen() failed for /bin/esxcli");
        return std::nullopt;
    }

    std::string listing;
    for (char line[512]; std::fgets(line, sizeof line, pipe.get()) != nullptr;)
        listing += line;
    if (const int status = host::ClosePciListing(pipe.release()); status != 0)
        op.Error("pclose returned non-zero rc= %d", status);

    if (listing.empty()) {
        op.Error("esxcli returned empty output");
        return std::nullopt;
    }
    return listing;
}

std::ptrdiff_t CountMissing(std::string_view listing, const IdList& ids)
{
    // These two labels also match the ends of "subvendor id: " and "subdevice id: ".
    return std::count_if(ids.begin(), ids.end(), [&](const std::string& id) {
        return !text::Contains(listing, "vendor id: " + id) && !text::Contains(listing, "device id: " + id);
    });
}

ZARN_TYPE FamilyIn(std::string_view listing, const IdList& newestIds, const IdList& olderIds)
{
    if (CountMissing(listing, newestIds) == 0)
        return ZARN_NewestFamily;
    // The older family has two subsystem ids, of which a server shows one.
    return CountMissing(listing, olderIds) <= 1 ? ZARN_OlderFamily : ZARN_Unknown;
}

/// The id whose digits begin `skip` characters behind the marker; empty when the text has none there.
std::string IdAfter(std::string_view hardwareId, std::string_view marker, std::size_t skip = 0)
{
    constexpr std::size_t Digits = 4;
    const std::size_t at = hardwareId.find(marker);
    if (at == std::string_view::npos || hardwareId.size() - at < marker.size() + skip + Digits)
        return {};
    return std::string("0x").append(hardwareId.substr(at + marker.size() + skip, Digits));
}

} // namespace

VQSRV_RC DetectZARNUsingPCID(const VNIC::TPMLogger& logger, const vqstl::CStrA& /*hostAppId*/, ZARN_TYPE& type)
{
    const Operation op(logger);
    type = ZARN_Unknown;
    const IdList newestIds{REDOZUZO_PCI_IDS_NEWEST};
    const IdList olderIds{REDOZUZO_PCI_IDS_OLDER};

    for (int attempt = 1;; ++attempt) {
        op.Info("Retry (%d) read PCID device information on VMware ESXi.", attempt);
        const VQSRV_RC result = readPCIDsFromVMWare(logger, newestIds, olderIds, type);
        if (type != ZARN_Unknown)
            return result;
        op.Error("Error obtaining PCID device information on VMware ESXi.");
        if (attempt == ListingTries)
            return result;
        host::Sleep(RetryPause);
    }
}

VQSRV_RC readPCIDsFromVMWare(const VNIC::TPMLogger& logger, const IdList& newestIds, const IdList& olderIds,
                             ZARN_TYPE& type) noexcept
{
    const Operation op(logger);
    op.Info("readPCIDsFromVMWare");
    type = ZARN_Unknown;
    try {
        const auto listing = RunListing(op);
        if (!listing)
            return VQSRV_RC_GeneralFailure;
        type = FamilyIn(toLower(*listing), newestIds, olderIds);
    } catch (...) {
        return op.Caught("Exception: ", "Unknown exception");
    }
    op.Info("Detected Zarn type is %u", type);
    return type != ZARN_Unknown ? VQSRV_RC_Success : VQSRV_RC_GeneralFailure;
}

ZARN_TYPE extractIDs(std::string_view hardwareId, const IdList& newestIds, const IdList& olderIds)
{
    return compareIDs(IdAfter(hardwareId, "VEN_"), IdAfter(hardwareId, "DEV_"), IdAfter(hardwareId, "SUBSYS_"),
                      IdAfter(hardwareId, "SUBSYS_", 4), newestIds, olderIds);
}

ZARN_TYPE compareIDs(std::string_view vendor, std::string_view device, std::string_view subDevice,
                     std::string_view subVendor, const IdList& newestIds, const IdList& olderIds)
{
    const std::array ids{toLower(vendor), toLower(device), toLower(subDevice), toLower(subVendor)};
    const auto allAreIn = [&](const IdList& list) {
        return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return findItem(list, id); });
    };
    if (allAreIn(newestIds))
        return ZARN_NewestFamily;
    return allAreIn(olderIds) ? ZARN_OlderFamily : ZARN_Unknown;
}

bool findItem(const IdList& list, std::string_view id) noexcept
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

std::string toLower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), text::ToLower);
    return lower;
}

} // namespace Zarn::UTIL
