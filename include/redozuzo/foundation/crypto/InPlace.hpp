#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace vqsrv::crypto {

/// Holds a cryptographic class's implementation inside the object, where only its source file knows the type. That
/// keeps OpenSSL out of the headers, and secrets in memory that the object's owner controls.
template <class Interface, std::size_t Size>
class InPlace {
public:
    template <class Impl, class... Arguments>
    explicit InPlace(std::in_place_type_t<Impl> /*type*/, Arguments&&... arguments)
        : m_interface(new (m_storage) Impl(std::forward<Arguments>(arguments)...))
    {
        static_assert(sizeof(Impl) <= Size && alignof(Impl) <= alignof(void*));
    }

    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;
    ~InPlace() { m_interface->~Interface(); }

    Interface* Get() const { return m_interface; }

private:
    Interface* m_interface;
    alignas(void*) unsigned char m_storage[Size];
};

} // namespace vqsrv::crypto
