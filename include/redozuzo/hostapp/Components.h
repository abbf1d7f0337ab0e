// Firmware components, for the scripting tool's extension module. A transfer opens a channel of its own, with the
// process's credentials, and may be called from any thread. Details of a failure go to the debug log.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stdint.h>

REDOZUZO_BEGIN_C

/// The results of a transfer.
enum {
    COMPONENT_Done = 0,
    COMPONENT_Failed = 1,
    COMPONENT_Refused = 2,         ///< nothing was sent: no usable package, or no processor that can be flashed
    COMPONENT_MissingArgument = 3, ///< a text that is needed is null or empty
};

/// 1 when the first package header in the buffer, wherever it lies, marks the newer package form; otherwise 0.
REDOZUZO_API int isFwpkg20(const void* buffer, int length);

/// Flashes a package. Its signature block is in `signatureFile` or, when that is null or empty, in the component
/// file itself. The name and the flags are passed to the processor.
///
/// It blocks for the whole update, which may take 90 minutes, and then for the reboot if the package causes one.
/// Whether the processor comes back does not change the result. It throws std::bad_alloc when memory runs out.
REDOZUZO_API int uploadComponent(const char* signatureFile, const char* componentFile, const char* componentName,
                                 uint32_t dispatchFlags);

/// Copies a file from the processor's repository, creating or truncating the local file once the processor has
/// answered. After a failure the local file keeps what had arrived.
REDOZUZO_API int downloadComponent(const char* repositoryFile, const char* localFile);

REDOZUZO_END_C
