// RapidJSON's document on the library's heap: where memory runs out, parsing and building throw std::bad_alloc.
#pragma once

#include <redozuzo/foundation/Api.h>

#include <rapidjson/document.h>

#include <cstddef>

namespace vqsrv {

/// RapidJSON's allocator interface over umalloc, urealloc and ufree. A size of 0 gives null. Safe from any thread.
class REDOZUZO_API JSAllocator {
public:
    static constexpr bool kNeedFree = true;

    static void* Malloc(std::size_t size);
    static void* Realloc(void* block, std::size_t oldSize, std::size_t newSize);
    static void Free(void* block) noexcept;
};

using JSMemoryPoolAllocator = rapidjson::MemoryPoolAllocator<JSAllocator>;
using JSValue = rapidjson::GenericValue<rapidjson::UTF8<>, JSMemoryPoolAllocator>;
using JSDocumentBase = rapidjson::GenericDocument<rapidjson::UTF8<>, JSMemoryPoolAllocator, JSAllocator>;

/// A UTF-8 document that is its own memory pool, so that its values live and die with it. It starts as a null value
/// and is used by one thread at a time.
class JSDocument : public JSMemoryPoolAllocator, public JSDocumentBase {
public:
    REDOZUZO_API JSDocument();

    /// The pool has members of these names too.
    using JSDocumentBase::Capacity;
    using JSDocumentBase::Clear;
    using JSDocumentBase::Size;

    /// The values would change documents and leave their memory behind.
    void Swap(JSDocument&) = delete;

    /// Serves every document's pool and parse stack.
    REDOZUZO_API static JSAllocator allocator;
};

} // namespace vqsrv
