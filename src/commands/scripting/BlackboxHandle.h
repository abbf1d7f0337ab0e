#pragma once

#include <cstdint>

namespace blackbox {

/// The handle that updatehandle last took from a response.
std::uint32_t Handle();

} // namespace blackbox
