#pragma once

#include <string>
#include <string_view>

namespace sim {

/// Creates or empties a host application's token file, as its installer does, and gives the file's path on the
/// simulated host. Throws for an id whose last four characters are not those of an application with a directory.
std::string InstallTokenFile(std::string_view hostAppId);

} // namespace sim
