#include <redozuzo/foundation/HeapUtil.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

void* OrThrow(void* block)
{
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

void* umalloc(size_t size)
{
    return OrThrow(std::malloc(size));
}

void* ucalloc(size_t count, size_t size)
{
    return OrThrow(std::calloc(count, size));
}

void* urealloc(void* block, size_t size)
{
    // With a size of 0 realloc frees the block and gives null, which would read as a failure that kept it.
    return OrThrow(std::realloc(block, std::max<size_t>(size, 1)));
}

void ufree(void* block)
{
    std::free(block);
}
