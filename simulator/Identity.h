#pragma once

#include <cstdint>

namespace sim {

/// What the processor says about itself. Set it before the library first asks: the library keeps the generation.
struct Identity {
    std::uint8_t type = 6; ///< up to 5, the type alone tells channel security the generation
    std::uint8_t generation = 5;
    std::uint8_t major = 2;
    std::uint8_t minor = 6;
    std::uint32_t date = (2022U - 1990U) << 26 | 3U << 22 | 14U << 17;
    std::uint8_t securityState = 3; ///< above 3, only a channel with a session is served
};

} // namespace sim
