#pragma once

#include "commands/scripting/HealthLogFormat.h"

namespace healthlog {

/// Appends the header and the data file `name` of the directory to the package and waits for the disk. No link below
/// the directory is followed. The header is corrected where it has another size than the file. On failure the cause
/// is logged, and the package is as long as it was.
bool AppendEntry(const char* packagePath, Header header, const char* dataDirectory, const char* name);

} // namespace healthlog
