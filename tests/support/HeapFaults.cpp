#include "support/HeapFaults.h"

#include <cstddef>
#include <new>

namespace {

/// Counts down to the allocation that fails; at 0 none does.
thread_local int s_Countdown = 0;

void CountAllocation()
{
    if (s_Countdown > 0 && --s_Countdown == 0)
        throw std::bad_alloc();
}

} // namespace

extern "C" {

void* __real_umalloc(std::size_t size);
void* __real_ucalloc(std::size_t count, std::size_t size);
void* __real_urealloc(void* block, std::size_t size);

void* __wrap_umalloc(std::size_t size)
{
    CountAllocation();
    return __real_umalloc(size);
}

void* __wrap_ucalloc(std::size_t count, std::size_t size)
{
    CountAllocation();
    return __real_ucalloc(count, size);
}

void* __wrap_urealloc(void* block, std::size_t size)
{
    CountAllocation();
    return __real_urealloc(block, size);
}

} // extern "C"

int test::FailEachAllocation(const std::function<void()>& action)
{
    for (int failures = 0;; ++failures) {
        s_Countdown = failures + 1;
        try {
            action();
        } catch (const std::bad_alloc&) {
            if (s_Countdown != 0)
                throw;
        }
        if (s_Countdown != 0) {
            s_Countdown = 0;
            return failures;
        }
    }
}
