#include <redozuzo/commands/Scripting.h>

// clang-format off
unsigned size_of_restImmediateRequest() { return 68; }
unsigned size_of_restBlobRequest() { return 116; }
unsigned size_of_restResponse() { return 4020; }
unsigned size_of_restResponseFixed() { return 20; }
unsigned size_of_deleteRequest() { return 124; }
unsigned size_of_deleteResponse() { return 16; }
unsigned size_of_infoRequest() { return 60; }
unsigned size_of_infoResponse() { return 384; }
unsigned size_of_responseHeaderBlob() { return 12; }
unsigned size_of_readRequest() { return 132; }
unsigned size_of_readResponse() { return 4000; }
unsigned size_of_listRequest() { return 41; }
unsigned size_of_listResponse() { return 4000; }
unsigned size_of_listResponseFixed() { return 44; }
unsigned size_of_createRequest() { return 492; }
unsigned size_of_createResponse() { return 16; }
unsigned size_of_writeRequest() { return 196; }
unsigned size_of_writeResponse() { return 12; }
unsigned size_of_finalizeRequest() { return 124; }
unsigned size_of_finalizeResponse() { return 16; }
unsigned size_of_embeddedMediaRequest() { return 97; }
unsigned size_of_embeddedMediaResponseFixed() { return 13; }
unsigned size_of_embeddedMediaResponse() { return 90; }
unsigned size_of_securityStateRequest() { return 8; }
unsigned size_of_securityStateResponse() { return 100; }
unsigned size_of_pellCredentialsBuffer() { return 128; }

unsigned max_write_size() { return 3500; }
unsigned max_read_size() { return 4000; }
unsigned get_max_buffer_size() { return 4096; }
// clang-format on
