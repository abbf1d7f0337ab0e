#pragma once

#include "commands/scripting/HealthLogFormat.h"

namespace healthlog {

/// Appends the header and the data file to the package and waits for the disk. The header is corrected where it has
/// another size than the file. On failure the cause is logged, and the package is as long as it was.
bool AppendEntry(const char* packagePath, Header header, const char* dataPath);

} // namespace healthlog
