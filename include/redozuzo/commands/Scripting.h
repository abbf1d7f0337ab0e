// Request builders and size queries for a scripting tool that drives the channel API itself.
//
// Each builder fills a static packet of its own, with a fresh sequence number, and gives a pointer to it. The packet
// holds until that builder's next call, and bytes that the builder does not write keep their earlier value. Nothing
// here blocks, and nothing is locked: one thread at a time.
//
// A null text counts as empty. A blob's namespace is cut to 15 characters (11 in a listing), its name to 31.
#pragma once

#include <redozuzo/channel/PellAPI.h>
#include <redozuzo/foundation/Api.h>

#include <stdint.h>

REDOZUZO_BEGIN_C

REDOZUZO_API uint8_t* create_not_blobentry(const char* name, const char* nameSpace);
REDOZUZO_API uint8_t* get_info(const char* name, const char* nameSpace);
REDOZUZO_API uint8_t* delete_blob(const char* name, const char* nameSpace);
REDOZUZO_API uint8_t* finalize_blob(const char* name, const char* nameSpace);

/// The reply's names are separated by tabs.
REDOZUZO_API uint8_t* list_blob(const char* nameSpace);

/// These three give a buffer of get_max_buffer_size() bytes, and a size field of the fixed part plus the count or
/// length. The caller puts the data to write, or the HTTP request text, behind the fixed part. For rest_immediate
/// the name is that of the blob which receives a response too large for a packet.
REDOZUZO_API uint8_t* read_fragment(uint32_t offset, uint32_t count, const char* name, const char* nameSpace);
REDOZUZO_API uint8_t* write_fragment(uint32_t offset, uint32_t count, const char* name, const char* nameSpace);
REDOZUZO_API uint8_t* rest_immediate(uint32_t length, const char* name, const char* nameSpace);

/// A Redfish request whose text lies in a blob.
REDOZUZO_API uint8_t* rest_immediate_blobdesc(const char* requestName, const char* responseName, const char* nameSpace);

/// The status request, whose response holds the security state.
REDOZUZO_API uint8_t* get_security_state(void);

/// The size in bytes of each layout.
REDOZUZO_API unsigned size_of_restImmediateRequest(void);
REDOZUZO_API unsigned size_of_restBlobRequest(void);
REDOZUZO_API unsigned size_of_restResponse(void);
REDOZUZO_API unsigned size_of_restResponseFixed(void);
REDOZUZO_API unsigned size_of_deleteRequest(void);
REDOZUZO_API unsigned size_of_deleteResponse(void);
REDOZUZO_API unsigned size_of_infoRequest(void);
REDOZUZO_API unsigned size_of_infoResponse(void);
REDOZUZO_API unsigned size_of_responseHeaderBlob(void);
REDOZUZO_API unsigned size_of_readRequest(void);
REDOZUZO_API unsigned size_of_readResponse(void);
REDOZUZO_API unsigned size_of_listRequest(void);
REDOZUZO_API unsigned size_of_listResponse(void);
REDOZUZO_API unsigned size_of_listResponseFixed(void);
REDOZUZO_API unsigned size_of_createRequest(void);
REDOZUZO_API unsigned size_of_createResponse(void);
REDOZUZO_API unsigned size_of_writeRequest(void);
REDOZUZO_API unsigned size_of_writeResponse(void);
REDOZUZO_API unsigned size_of_finalizeRequest(void);
REDOZUZO_API unsigned size_of_finalizeResponse(void);
REDOZUZO_API unsigned size_of_embeddedMediaRequest(void);
REDOZUZO_API unsigned size_of_embeddedMediaResponseFixed(void);
REDOZUZO_API unsigned size_of_embeddedMediaResponse(void);
REDOZUZO_API unsigned size_of_securityStateRequest(void);
REDOZUZO_API unsigned size_of_securityStateResponse(void);
REDOZUZO_API unsigned size_of_pellCredentialsBuffer(void);

/// The tool's limits on a piece to write, a piece to read and a packet. A read_fragment of more than 3964 bytes
/// makes a packet too large to send.
REDOZUZO_API unsigned max_write_size(void);
REDOZUZO_API unsigned max_read_size(void);
REDOZUZO_API unsigned get_max_buffer_size(void);

/// Copy a Redfish path with its terminator, 43 bytes at most, and give the number of bytes copied.
REDOZUZO_API int get_ip_jobs(char* path);
REDOZUZO_API int get_ip_profiles(char* path);
REDOZUZO_API int get_running_jobs(char* path);
REDOZUZO_API int get_hvt_output(char* path);

/// The next sequence number, 0 to 65534. It reseeds rand() from the previous number and the time.
REDOZUZO_API uint16_t genrandval(void);

/// Puts the value's low 16 bits in the place of the previous number.
REDOZUZO_API void updaterandval(int value);

/// Starts the debug log in "<directory>/rest.debug.log", under the application id "REST".
REDOZUZO_API void enabledebugoutput(const char* directory);

/// PellUseCredentials with a user name and password, which are copied.
REDOZUZO_API PELLERR initiate_credentials(const char* user, const char* password);

/// Scramble and unscramble a credential text. `out` needs room for the result and its terminator: 4 * ((n + 10) / 3)
/// + 1 bytes to scramble n characters, and the text's own size to unscramble it. When the text yields nothing, `out`
/// stays as it was.
REDOZUZO_API void encode_credentials(const char* text, char* out);
REDOZUZO_API void decode_credentials(const char* text, char* out);

REDOZUZO_END_C
