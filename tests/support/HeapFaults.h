// Running out of memory on purpose, and looking at what is freed. The test programs are linked so that the library's
// calls to umalloc and its kin, and to new[], pass through here. A plain new is only counted, and OpenSSL's
// allocations are not seen.
#pragma once

#include <functional>
#include <string>

namespace test {

/// Runs the action again and again, with the first of this thread's allocations failing, then the second, and so on
/// until a run needs no more. The action may let std::bad_alloc escape. Gives the number of runs that met a failure.
/// Leaks show in the asan build.
int FailEachAllocation(const std::function<void()>& action);

/// Runs the action, and gives the number of allocations that this thread made meanwhile.
std::size_t AllocationsDuring(const std::function<void()>& action);

/// Runs the action, and gives the contents of all blocks that this thread freed or outgrew meanwhile.
std::string FreedDuring(const std::function<void()>& action);

} // namespace test
