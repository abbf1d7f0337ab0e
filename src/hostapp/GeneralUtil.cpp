// Detection: the order of its three ways, and the two that ask the processor itself.

#include <redozuzo/hostapp/GeneralUtil.hpp>

#include "foundation/Trace.h"
#include "hostapp/ServiceRoot.h"
#include "vnic/Operation.h"

#include <redozuzo/channel/Channel.hpp>
#include <redozuzo/channel/PellSecurity.h>
#include <redozuzo/redfish/Client.hpp>
#include <redozuzo/vnic/VNIC.hpp>

namespace Zarn::UTIL {
namespace {

using VNIC::Operation;
using SecurityState = OXBY::CMD::GetStatus::SecurityState;

int ReadGenerationOverChannel()
{
    // Detection comes before any login, so the channel must open without one.
    const PELL::Initializer initializer;
    PellDisableSecurity();
    PELL::Channel channel(PELL_Purpose_General);
    return GetGeneration(&channel);
}

VQSRV_RC GetServiceRoot(redfish::Response& response)
{
    redfish::Client client;
    if (const VQSRV_RC rc = client.SetServerName(VNIC::VNIC_SERVER.c_str()); rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "UTIL::DetectZARNUsingVNIC: SetServerName failed, %s (%d)\n", redfish::GetErrorMessage(rc), rc);
        return rc;
    }
    const char* const path = VNIC::REDFISH_V1_PATH.c_str();
    const VQSRV_RC rc = client.Transaction("GET", path, nullptr, nullptr, 0, &response);
    if (rc != VQSRV_RC_Success) {
        VQ_LOG(Error, "UTIL::DetectZARNUsingVNIC : ERROR: Get %s failed: %s (%d)\n", path, redfish::GetErrorMessage(rc),
               rc);
    }
    return rc;
}

bool IsOfOlderFamily(ZARN_TYPE type)
{
    return type == ZARN_OlderFamily || type == ZARN_TYPE{5} || type == ZARN_TYPE{6};
}

VQSRV_RC RefineOverChannel(const Operation& op, const vqstl::CStrA& hostAppId, ZARN_TYPE& type, SecurityState& state)
{
    op.Warning("Detecting Zarn generation using OXBY call for Zarn type %u", type);

    // A new initialisation would switch security on, and make reading the state depend on a key agreement.
    const PELL::Initializer keepsSecurityOff;
    if (const VQSRV_RC rc = DetectZARNUsingOXBY(hostAppId, type); rc != VQSRV_RC_Success) {
        type = ZARN_OlderFamily;
        op.Error("DetectZARNUsingOXBY failed, error: %d", rc);
        return rc;
    }
    state = GetSecurityState(nullptr);
    return op.End();
}

VQSRV_RC FallBackToVirtualNic(const Operation& op, const vqstl::CStrA& hostAppId, ZARN_TYPE& type, VQSRV_RC pciResult)
{
    op.Error("Failed to identify Zarn type using DetectZARNUsingPCID, error: %d - fallback to DetectZARNUsingVNIC",
             pciResult);
    if (const VQSRV_RC rc = DetectZARNUsingVNIC(hostAppId, type); rc != VQSRV_RC_Success) {
        op.Error("DetectZARNUsingVNIC failed, error: %d", rc);
        return rc;
    }
    return op.End();
}

} // namespace

VQSRV_RC DetectZARN(const vqstl::CStrA& hostAppId, ZARN_TYPE& type, SecurityState& state) noexcept
{
    const Operation op(hostAppId, VNIC::UTIL, "DetectZARN");
    return op.Run([&] {
        if (hostAppId.size() != VNIC::HostAppIdLength)
            return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);
        type = ZARN_Unknown;
        state = SecurityState{};

        const VQSRV_RC rc = DetectZARNUsingPCID(op.Logger(), hostAppId, type);
        if (rc != VQSRV_RC_Success)
            op.Error("DetectZARNUsingPCID failed, error: %d", rc);
        if (IsOfOlderFamily(type))
            return RefineOverChannel(op, hostAppId, type, state);
        return type == ZARN_Unknown ? FallBackToVirtualNic(op, hostAppId, type, rc) : op.End();
    });
}

VQSRV_RC DetectZARNUsingOXBY(const vqstl::CStrA& hostAppId, ZARN_TYPE& type) noexcept
{
    const Operation op(hostAppId, VNIC::UTIL, "DetectZARNUsingOXBY");
    return op.Run([&] {
        const auto generation = static_cast<std::uint32_t>(ReadGenerationOverChannel());
        if (generation == 0)
            return op.Fail("GetGeneration failed - unable to get Zarn type", VQSRV_RC_GeneralFailure);
        if (generation <= ZARN_NewestFamily)
            type = ZARN_TYPE{generation};
        return op.End();
    });
}

VQSRV_RC DetectZARNUsingVNIC(const vqstl::CStrA& hostAppId, ZARN_TYPE& type) noexcept
{
    const Operation op(hostAppId, VNIC::UTIL, "DetectZARNUsingVNIC");
    return op.Run([&] {
        if (const VQSRV_RC rc = VNIC::ReadyToUse(); rc != VQSRV_RC_Success)
            return op.Fail("ReadyToUse Failed, Enable VNIC", rc);
        redfish::Response response;
        VQSRV_RC rc = GetServiceRoot(response);
        if (rc == VQSRV_RC_Success)
            rc = ReadServiceRoot(op, response, type);
        return rc == VQSRV_RC_Success ? op.End() : rc;
    });
}

} // namespace Zarn::UTIL
