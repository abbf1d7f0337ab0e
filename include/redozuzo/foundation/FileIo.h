// What C callers can ask about files. FileIo.hpp has the readers.
#pragma once

#include <redozuzo/foundation/Api.h>

REDOZUZO_BEGIN_C

/// 1 when the path leads to a file or directory, else 0. Safe from any thread.
REDOZUZO_API int FileExists(const char* path);

REDOZUZO_END_C
