// The heap behind the library's strings, blocks and documents, and behind the buffers it hands to callers.
//
// These are the C library's functions with one difference: they never give null, and throw std::bad_alloc instead.
// All are safe from any thread.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <stddef.h>

REDOZUZO_BEGIN_C

REDOZUZO_API void* umalloc(size_t size);
REDOZUZO_API void* ucalloc(size_t count, size_t size);

/// A null block allocates. When it throws, the block is still the caller's.
REDOZUZO_API void* urealloc(void* block, size_t size);

/// A null block is ignored.
REDOZUZO_API void ufree(void* block);

REDOZUZO_END_C
