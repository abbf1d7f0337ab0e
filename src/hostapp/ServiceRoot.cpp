#include "hostapp/ServiceRoot.h"

#include "foundation/JsonMembers.h"
#include "foundation/Trace.h"
#include "redfish/Status.h"

#include <cstdlib>

namespace Zarn::UTIL {
namespace {

using VNIC::Operation;

VQSRV_RC ParseServiceRoot(const Operation& op, const redfish::Response& response, vqsrv::JSDocument& root)
{
    if (!response.IsJSON())
        return op.Fail("Response is not JSON Format", VQSRV_RC_InvalidDataFormat);
    if (response.status != http::Ok) {
        VQ_LOG(Error, "UTIL::DetectZARNUsingVNIC: hostAppId:%s ERROR: Response not OK, %d\n", op.ShortKey(),
               response.status);
        return VQSRV_RC_HttpErrorStatus;
    }
    if (!response.GetJSON(root))
        return op.Fail("GetJSON failed, Invalid JSON", VQSRV_RC_InvalidDataFormat);
    return VQSRV_RC_Success;
}

std::nullopt_t ReportMissing(const Operation& op, const vqstl::CStrA& member)
{
    op.Error("\"%s\" not found in the response.", member.c_str());
    return std::nullopt;
}

/// The first number in the product's generation text. One too large to hold comes out as the largest.
std::optional<unsigned long> FindGeneration(const Operation& op, const vqsrv::JSValue* object)
{
    for (const vqstl::CStrA* name : {&VNIC::OEM, &VNIC::VQS, &VNIC::MONIKER}) {
        object = json::ObjectMember(object, *name);
        if (object == nullptr)
            return ReportMissing(op, *name);
    }
    const auto product = json::StringMember(object, VNIC::PRODGEN);
    if (!product)
        return ReportMissing(op, VNIC::PRODGEN);

    const std::size_t firstDigit = product->find_first_of("0123456789");
    if (firstDigit == std::string_view::npos) {
        op.Error("\"Invalid PRODGEN\" in the response.");
        return std::nullopt;
    }
    return std::strtoul(product->data() + firstDigit, nullptr, 10);
}

} // namespace

VQSRV_RC ReadServiceRoot(const Operation& op, const redfish::Response& response, ZARN_TYPE& type)
{
    vqsrv::JSDocument root;
    if (const VQSRV_RC rc = ParseServiceRoot(op, response, root); rc != VQSRV_RC_Success)
        return rc;
    const auto generation = FindGeneration(op, &root);
    if (!generation)
        return VQSRV_RC_InvalidData;

    if (*generation > ZARN_NewestFamily)
        type = ZARN_LaterGeneration;
    else if (*generation != 0)
        type = static_cast<ZARN_TYPE>(*generation);
    return VQSRV_RC_Success;
}

} // namespace Zarn::UTIL
