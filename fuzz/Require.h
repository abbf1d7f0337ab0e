#pragma once

#include <cstdlib>

/// Makes a finding of an input for which something does not hold.
inline void Require(bool holds)
{
    if (!holds)
        std::abort();
}
