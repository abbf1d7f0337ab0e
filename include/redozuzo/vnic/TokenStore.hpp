// The host's store of application tokens.
//
// A host application keeps its tokens in the file AppToken.dat of its own directory, which the last four characters
// of `hostAppId` select. The application's installer creates that file, empty; the library never does. A token is
// enciphered under a key made of the file's random key material, the server's UUID and the caller's salt.
//
// No function throws: an exception becomes VQSRV_RC_ExceptionCaught. All are safe from any thread and any process.
// Those that use the file share these results:
//
//     VQSRV_RC_InvalidVitalFilePath    the id selects no directory, or the file does not exist
//     VQSRV_RC_VitalFileOpenFailed     the file may not be read or, for a change, it or its directory not be written
//     VQSRV_RC_VitalFileReadFailed     it is not a regular file, or reading it failed
//     VQSRV_RC_VitalFileWriteFailed    the change may not have reached the disk; no other token is lost
//     VQSRV_RC_ParseBlobError          the file is damaged; it is never rewritten
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <vector>

namespace Zarn::VNIC {

/// Stores a 32-character token for a 36-character id, in place of any earlier one. Other lengths give
/// VQSRV_RC_InvalidSize, an eleventh id in one file VQSRV_RC_NoFreeSlotInBlob. The first save into an empty file
/// needs the TPM, and gives VQSRV_RC_ExceptionCaught without one. Blocks while another save or removal works on the
/// same file; on success the token is on the disk.
REDOZUZO_API VQSRV_RC SaveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& token, const vqstl::CStrA& salt);

/// Gives the id's token, which the caller should wipe after use. An empty file gives success with an empty token, a
/// file without the id VQSRV_RC_AppIdNotFoundInBlob. The cipher has no integrity check: another salt or another
/// server gives success with 32 wrong bytes.
REDOZUZO_API VQSRV_RC RetrieveAppToken(const vqstl::CStrA& hostAppId, const vqstl::CStrA& salt, vqstl::CStrA& token);

/// Removes the id's token; an id without one is a success. Blocks as SaveAppToken does.
REDOZUZO_API VQSRV_RC RemoveAppTokenTPM(const vqstl::CStrA& hostAppId);

/// Appends every id in the file that `hostAppId` selects. A failure empties the list.
REDOZUZO_API VQSRV_RC GetAppIdsInTPM(const vqstl::CStrA& hostAppId, std::vector<vqstl::CStrA>& ids);

/// Whether exactly this id, letter case included, has a token. An id that is not 36 characters long gives
/// VQSRV_RC_InvalidParameter and leaves `exists` alone.
REDOZUZO_API VQSRV_RC AppIdExistsInTPM(const vqstl::CStrA& hostAppId, bool& exists);

/// Signs up to 1024 bytes with the TPM's attestation key (RSASSA-PKCS1-v1_5, SHA-256), and gives the signature as
/// Base64 in lines of 64 characters. A TPM without that key gives success with `keyPresent` false and no signature;
/// a host without a TPM gives VQSRV_RC_ConnectTPMFailed. Blocks for as long as the TPM takes.
REDOZUZO_API VQSRV_RC Sign(const vqstl::CStrA& hostAppId, const vqstl::CStrA& data, vqstl::CStrA& signature,
                           bool& keyPresent);

} // namespace Zarn::VNIC
