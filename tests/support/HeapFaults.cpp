#include "support/HeapFaults.h"

#include "foundation/Owned.h"

#include <cstddef>
#include <cstring>
#include <new>

#include <malloc.h>

namespace {

/// Counts down to the allocation that fails; at 0 none does.
thread_local int s_Countdown = 0;

thread_local std::size_t s_Allocations = 0;

void CountAllocation()
{
    ++s_Allocations;
    if (s_Countdown > 0 && --s_Countdown == 0)
        throw std::bad_alloc();
}

/// Null unless freed blocks are being collected.
thread_local std::string* s_Freed = nullptr;

void Collect(void* block)
{
    if (s_Freed != nullptr && block != nullptr)
        s_Freed->append(static_cast<const char*>(block), ::malloc_usable_size(block));
}

/// While collecting, a block must not bring along what the simulator or the test left in that memory.
void* Blank(void* block, std::size_t from)
{
    const std::size_t size = s_Freed != nullptr ? ::malloc_usable_size(block) : 0;
    if (size > from)
        std::memset(static_cast<char*>(block) + from, 0, size - from);
    return block;
}

} // namespace

extern "C" {

void* __real_umalloc(std::size_t size);
void* __real_ucalloc(std::size_t count, std::size_t size);
void* __real_urealloc(void* block, std::size_t size);
void __real_ufree(void* block);

void* __wrap_umalloc(std::size_t size)
{
    CountAllocation();
    return Blank(__real_umalloc(size), 0);
}

void* __wrap_ucalloc(std::size_t count, std::size_t size)
{
    CountAllocation();
    return __real_ucalloc(count, size);
}

void* __wrap_urealloc(void* block, std::size_t size)
{
    CountAllocation();
    Collect(block);
    const std::size_t kept = block != nullptr ? ::malloc_usable_size(block) : 0;
    return Blank(__real_urealloc(block, size), kept);
}

void __wrap_ufree(void* block)
{
    Collect(block);
    __real_ufree(block);
}

// operator new and operator new[], by their mangled names.
void* __real__Znwm(std::size_t size);
void* __real__Znam(std::size_t size);

void* __wrap__Znwm(std::size_t size)
{
    ++s_Allocations;
    return __real__Znwm(size);
}

void* __wrap__Znam(std::size_t size)
{
    CountAllocation();
    return __real__Znam(size);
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

std::size_t test::AllocationsDuring(const std::function<void()>& action)
{
    const std::size_t before = s_Allocations;
    action();
    return s_Allocations - before;
}

std::string test::FreedDuring(const std::function<void()>& action)
{
    std::string freed;
    s_Freed = &freed;
    const owned::AtExit stop([] { s_Freed = nullptr; });
    action();
    return freed;
}
