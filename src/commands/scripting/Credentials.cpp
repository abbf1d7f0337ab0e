#include <redozuzo/commands/Scripting.h>

#include "foundation/CredentialText.h"
#include "foundation/credentials/Record.h"

#include <redozuzo/channel/PellSecurity.h>

#include <cstring>
#include <new>

namespace {

void Convert(char* (*convert)(const char*), const char* text, char* out)
{
    try {
        const secret::CredentialText converted(convert(text));
        if (converted && out != nullptr)
            std::memcpy(out, converted.get(), std::strlen(converted.get()) + 1);
    } catch (const std::bad_alloc&) {
        // The tool cannot catch it. As for any text that yields nothing, its buffer stays as it was.
    }
}

} // namespace

PELLERR initiate_credentials(const char* user, const char* password)
{
    const VQSRV_CREDENTIALS credentials = record::UserAndPassword(user, password);
    return PellUseCredentials(&credentials);
}

void encode_credentials(const char* text, char* out)
{
    Convert(EncodeCredentialData, text, out);
}

void decode_credentials(const char* text, char* out)
{
    Convert(DecodeCredentialData, text, out);
}
