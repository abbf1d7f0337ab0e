// Little-endian packets and file formats. A layout is a few named fields; every byte is read through a View and
// written through a Writer, and neither reaches beyond its buffer.
//
//     namespace LoginReply {
//     constexpr wire::U32 Status{8};
//     constexpr wire::Bytes<32> SessionId{24};
//     }
//     if (reply.Holds(LoginReply::SessionId))
//         session = reply[LoginReply::SessionId];
#pragma once

#include "foundation/Text.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace wire {

using ByteSpan = std::span<const std::uint8_t>;

inline ByteSpan AsBytes(const void* data, std::size_t size)
{
    return {static_cast<const std::uint8_t*>(data), size};
}

inline ByteSpan AsBytes(std::string_view text)
{
    return AsBytes(text.data(), text.size());
}

inline std::span<std::uint8_t> AsWritableBytes(void* data, std::size_t size)
{
    return {static_cast<std::uint8_t*>(data), size};
}

inline std::string_view AsText(ByteSpan bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// An unsigned little-endian number.
template <std::unsigned_integral T>
struct Number {
    static constexpr std::size_t size = sizeof(T);
    std::size_t offset;
};

using U8 = Number<std::uint8_t>;
using U16 = Number<std::uint16_t>;
using U32 = Number<std::uint32_t>;

/// A fixed run of bytes.
template <std::size_t Size>
struct Bytes {
    static constexpr std::size_t size = Size;
    std::size_t offset;
};

/// A zero-padded text. It is written with at least one zero, and read up to a zero or the field's end.
template <std::size_t Size>
struct Text {
    static constexpr std::size_t size = Size;
    std::size_t offset;
};

/// The place where data of varying length begins.
struct Tail {
    static constexpr std::size_t size = 0;
    std::size_t offset;
};

/// The offset just behind a field.
template <class Field>
constexpr std::size_t End(Field field)
{
    return field.offset + Field::size;
}

/// Reads fields from bytes that it does not own. What the bytes do not carry reads as zero, so ask Holds wherever a
/// zero would mean something.
class View {
public:
    constexpr View() = default;
    constexpr explicit View(ByteSpan bytes) : m_bytes(bytes) {}

    constexpr ByteSpan All() const { return m_bytes; }
    constexpr std::size_t Size() const { return m_bytes.size(); }

    template <class Field>
    constexpr bool Holds(Field field) const
    {
        return Clip(field.offset, Field::size).size() == Field::size && field.offset <= Size();
    }

    template <class T>
    constexpr T operator[](Number<T> field) const
    {
        const ByteSpan bytes = Clip(field.offset, sizeof(T));
        T value = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            value |= static_cast<T>(T{bytes[i]} << (8 * i));
        return value;
    }

    template <std::size_t N>
    constexpr std::array<std::uint8_t, N> operator[](Bytes<N> field) const
    {
        const ByteSpan bytes = Clip(field.offset, N);
        std::array<std::uint8_t, N> value{};
        std::copy(bytes.begin(), bytes.end(), value.begin());
        return value;
    }

    template <std::size_t N>
    std::string_view operator[](Text<N> field) const
    {
        return text::UpToZero(AsText(Clip(field.offset, N)));
    }

    /// Everything from the tail's start on.
    constexpr ByteSpan operator[](Tail tail) const { return Clip(tail.offset, Size()); }

    /// The first `count` bytes of a tail, or nothing when they are not all there.
    constexpr std::optional<ByteSpan> Take(Tail tail, std::size_t count) const
    {
        const ByteSpan bytes = Clip(tail.offset, count);
        return bytes.size() == count ? std::optional(bytes) : std::nullopt;
    }

    /// The first `count` bytes of a field, or nothing when they exceed it or are not all there.
    template <std::size_t N>
    constexpr std::optional<ByteSpan> Take(Bytes<N> field, std::size_t count = N) const
    {
        return count <= N ? Take(Tail{field.offset}, count) : std::nullopt;
    }

    /// The view of a nested record, whose fields count from its own start.
    constexpr View At(Tail start) const { return View((*this)[start]); }

private:
    constexpr ByteSpan Clip(std::size_t offset, std::size_t count) const
    {
        const ByteSpan rest = m_bytes.subspan(std::min(offset, Size()));
        return rest.first(std::min(count, rest.size()));
    }

    ByteSpan m_bytes;
};

/// Writes fields into a buffer that it does not own. Lengths from outside are checked before they get here, so a
/// write beyond the buffer or the field is a bug in the library: it ends the process rather than corrupt it.
class Writer {
public:
    constexpr explicit Writer(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}

    template <class T>
    constexpr void Set(Number<T> field, std::type_identity_t<T> value) const
    {
        const auto bytes = Place(field.offset, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    /// Pads the data with zeros.
    template <std::size_t N>
    constexpr void Set(Bytes<N> field, ByteSpan data) const
    {
        const auto bytes = (*this)[field];
        Writer(bytes).Set(Tail{0}, data);
        std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(data.size()), bytes.end(), std::uint8_t{0});
    }

    /// Cuts the text to leave room for its terminator.
    template <std::size_t N>
    void Set(Text<N> field, std::string_view value) const
    {
        Set(Bytes<N>{field.offset}, AsBytes(value.substr(0, N - 1)));
    }

    /// A null text counts as empty.
    template <std::size_t N>
    void Set(Text<N> field, const char* value) const
    {
        Set(field, std::string_view(text::OrEmpty(value)));
    }

    constexpr void Set(Tail tail, ByteSpan data) const
    {
        std::copy(data.begin(), data.end(), Place(tail.offset, data.size()).begin());
    }

    /// A field's own bytes, for a function that fills them in place.
    template <std::size_t N>
    constexpr std::span<std::uint8_t> operator[](Bytes<N> field) const
    {
        return Place(field.offset, N);
    }

    /// Everything from the tail's start on.
    constexpr std::span<std::uint8_t> operator[](Tail tail) const
    {
        return Place(tail.offset, m_bytes.size() - tail.offset);
    }

    /// The writer of a nested record, whose fields count from its own start.
    constexpr Writer At(Tail start) const { return Writer((*this)[start]); }

private:
    constexpr std::span<std::uint8_t> Place(std::size_t offset, std::size_t count) const
    {
        if (offset > m_bytes.size() || count > m_bytes.size() - offset)
            std::abort();
        return m_bytes.subspan(offset, count);
    }

    std::span<std::uint8_t> m_bytes;
};

} // namespace wire
