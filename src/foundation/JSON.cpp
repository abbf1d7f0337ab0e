#include <redozuzo/foundation/JSON.hpp>

#include "foundation/Trace.h"

#include <redozuzo/foundation/HeapUtil.h>

namespace vqsrv {
namespace {

constexpr std::size_t ChunkCapacity = 0x10000;
constexpr std::size_t InitialStackCapacity = 1024;

} // namespace

void* JSAllocator::Malloc(std::size_t size)
{
    return size != 0 ? umalloc(size) : nullptr;
}

void* JSAllocator::Realloc(void* block, std::size_t /*oldSize*/, std::size_t newSize)
{
    VQ_LOG(Info, "JSAllocator::Realloc() start\n");
    if (newSize == 0) {
        ufree(block);
        VQ_LOG(Info, "JSAllocator::Realloc() nullptr end\n");
        return nullptr;
    }
    void* const resized = urealloc(block, newSize);
    VQ_LOG(Info, "JSAllocator::Realloc() end\n");
    return resized;
}

void JSAllocator::Free(void* block) noexcept
{
    ufree(block);
}

JSAllocator JSDocument::allocator;

JSDocument::JSDocument()
    : JSMemoryPoolAllocator(ChunkCapacity, &allocator), JSDocumentBase(this, InitialStackCapacity, &allocator)
{
}

} // namespace vqsrv
