#include "vnic/tpm/Types.h"

#include <tss2/tss2_rc.h>

namespace TpmCpp {

std::string EnumToStr(TPM_RC code)
{
    return Tss2_RC_Decode(code);
}

std::string EnumToStr(TPM_HT type)
{
    switch (type) {
    case TPM_HT_TRANSIENT:
        return "TRANSIENT";
    case TPM_HT_PERSISTENT:
        return "PERSISTENT";
    }
    return vqstl::CStrA::Format("0x%02X", unsigned{type}).c_str();
}

} // namespace TpmCpp
