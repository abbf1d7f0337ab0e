// Owning types. Whatever must be released is held by one of these, so no path cleans up by hand.
#pragma once

#include <redozuzo/foundation/HeapUtil.h>

#include <cstdio>
#include <memory>
#include <utility>

#include <unistd.h>

namespace owned {

template <auto Release>
struct Deleter {
    template <class T>
    void operator()(T* object) const noexcept
    {
        Release(object);
    }
};

/// An object of a C library with the function that releases it: owned::Ptr<X509, X509_free>.
template <class T, auto Release>
using Ptr = std::unique_ptr<T, Deleter<Release>>;

/// A block from umalloc and its kin.
template <class T>
using Heap = Ptr<T, ufree>;

/// A stream. Where a failed close matters, call std::fclose(file.release()) and look at the result.
using File = Ptr<std::FILE, std::fclose>;

/// A file descriptor; -1 stands for none.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) noexcept : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    ~Descriptor() { Close(); }

    Descriptor& operator=(Descriptor other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }

    explicit operator bool() const noexcept { return m_descriptor >= 0; }
    int Get() const noexcept { return m_descriptor; }

    /// False when the system reports a failure, which for a written file means lost data.
    bool Close() noexcept { return m_descriptor < 0 || ::close(std::exchange(m_descriptor, -1)) == 0; }

private:
    int m_descriptor;
};

/// Runs an action, which must not throw, when the scope is left by whichever path.
template <class Action>
class [[nodiscard]] AtExit {
public:
    explicit AtExit(Action action) : m_action(std::move(action)) {}
    ~AtExit() { m_action(); }

    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    Action m_action;
};

} // namespace owned
