// Requests to the blackbox, the health log that the management processor keeps for host software.
//
// A builder rewrites the one request buffer with the next sequence number, clears the one response buffer and gives
// 0. The caller then stores the request's size, which the matching size query tells, in the buffer's first two bytes,
// and exchanges the two buffers:
//
//     bb_code_set_wrapper();
//     const uint16_t size = (uint16_t)sizeinbbcodeset();
//     memcpy(getreq(), &size, sizeof size);
//     if (PellPacketExchange(channel, getreq(), getresp(), sizeofBBPELLRESP()) == 0 && respmsgrcode() == 0) ...
//
// Nothing here blocks, and nothing is locked: one round of building, sending and reading at a time. A null text
// counts as empty.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stdint.h>

REDOZUZO_BEGIN_C

/// The response to these two carries a handle. A name is cut to 31 characters.
REDOZUZO_API int bb_class_allocate(const char* name);
REDOZUZO_API int bb_register(const char* name, uint32_t classHandle, uint32_t options, uint32_t recordSize);

REDOZUZO_API int bb_unregister(uint32_t handle);
REDOZUZO_API int bb_code_set(uint32_t handle, uint32_t code);

/// A descriptor may have 966 bytes and log data 962. More than that, or a length without data, gives
/// PELLERR_InvalidParameter and leaves the request buffer zeroed.
REDOZUZO_API int bb_descriptor_class(uint32_t handle, uint32_t length, const void* record);
REDOZUZO_API int bb_descriptor_code(uint32_t handle, uint32_t length, const void* record);
REDOZUZO_API int bb_descriptor_field(uint32_t handle, uint32_t length, const void* record);
REDOZUZO_API int bb_log(uint32_t handle, const void* data, uint32_t length);
REDOZUZO_API int bb_log_instance(uint32_t handle, uint32_t instance, const void* data, uint32_t length);
REDOZUZO_API int bb_log_static(uint32_t handle, const void* data, uint32_t length);

/// Builders for the class "Diagnostics Sign Post", with the handle that updatehandle took. A wrapper is for its
/// 4-byte sign posts, an mwrapper for its 255-byte markers.
REDOZUZO_API int bb_class_allocate_wrapper(void);
REDOZUZO_API int bb_register_wrapper(uint32_t classHandle);
REDOZUZO_API int bb_register_mwrapper(uint32_t classHandle);
REDOZUZO_API int bb_unregister_wrapper(void);
REDOZUZO_API int bb_code_set_wrapper(void);
REDOZUZO_API int bb_code_set_mwrapper(void);
REDOZUZO_API int bb_descriptor_code_wrapper(uint8_t code);
REDOZUZO_API int bb_descriptor_code_mwrapper(uint8_t code);
REDOZUZO_API int bb_descriptor_field_mwrapper(uint8_t code);
REDOZUZO_API int bb_log_wrapper(void);
REDOZUZO_API int bb_log_static_wrapper(void);

/// Two names for the builder that logs a marker: a value, and a text that is cut to 250 characters.
REDOZUZO_API int WriteMarkerPost_instance(uint32_t value, uint32_t instance, const char* text);
REDOZUZO_API int markerpost_wrapper(uint32_t value, uint32_t instance, const char* text);

/// The sizes of requests. sizeinbblog is that of a log request with 4 bytes of data.
REDOZUZO_API unsigned sizeofbbclassalloc(void);
REDOZUZO_API unsigned sizeofbbregister(void);
REDOZUZO_API unsigned sizeinunregister(void);
REDOZUZO_API unsigned sizeinbbcodeset(void);
REDOZUZO_API unsigned sizeinbblog(void);

/// The sizes of the descriptor request or the log request just built, and of the record or data in it.
REDOZUZO_API unsigned sizeofbbdescriptorcode(void);
REDOZUZO_API unsigned sizeinbblogm(void);
REDOZUZO_API unsigned sizeofBBDESCRIPTOR(void);

/// The size of the response buffer.
REDOZUZO_API unsigned sizeofBBPELLRESP(void);

/// The two buffers, of 994 and 16 bytes. The setters copy that many bytes in, and ignore null.
REDOZUZO_API uint8_t* getreq(void);
REDOZUZO_API uint8_t* getresp(void);
REDOZUZO_API void setreq(const void* request);
REDOZUZO_API void setresp(const void* response);

/// Takes the response's handle for the wrappers to use.
REDOZUZO_API void updatehandle(void);

/// The response's status and sequence number.
REDOZUZO_API uint32_t respmsgrcode(void);
REDOZUZO_API uint16_t resphdrseq(void);

/// 0 when the response answers the latest request, else 1.
REDOZUZO_API int resphdrseqandpackseqcheck(void);

/// A value kept for the caller, -1 at first. The library does not use it.
REDOZUZO_API extern int32_t bb_fd;
REDOZUZO_API void updatebbfd(int32_t value);

REDOZUZO_END_C
