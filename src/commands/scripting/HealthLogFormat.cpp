// The health log's formats, piece by piece, for callers that handle them themselves.

#include "commands/scripting/HealthLogFormat.h"

#include <redozuzo/commands/HealthLog.h>

#include <cstring>

#include <sys/stat.h>

using namespace healthlog;

namespace {

namespace ConfigRecord {
constexpr wire::U8 InUse{1};
constexpr wire::Text<32> Name{20};
constexpr std::size_t Size = wire::End(Name);
} // namespace ConfigRecord

/// The last configuration record, and a zero that ends a name which fills its field.
std::array<char, ConfigRecord::Size + 1> grecord;

/// A field of a caller's packed header may lie at any address.
void StoreBytes(void* field, wire::ByteSpan bytes)
{
    if (field != nullptr)
        std::memcpy(field, bytes.data(), bytes.size());
}

template <class T>
void Store(T* field, std::type_identity_t<T> value)
{
    StoreBytes(field, wire::AsBytes(&value, sizeof value));
}

} // namespace

unsigned getHeaderSize()
{
    return sizeof(Header);
}

uint32_t getPKGChksum(const void* header)
{
    constexpr std::uint32_t Modulus = 65521;

    if (header == nullptr)
        return 0;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : wire::AsBytes(header, pkgHeader::Checksum.offset)) {
        a = (a + byte) % Modulus;
        b = (b + a) % Modulus;
    }
    return b << 16 | a;
}

void getPKGSignature_Zarn1_5(uint32_t* signature)
{
    StoreBytes(signature, wire::AsBytes(OldSignature));
}

void getPKGSignature_Zarn2_0(uint32_t* signature)
{
    StoreBytes(signature, wire::AsBytes(NewSignature));
}

void getPKGVersion(uint16_t* version)
{
    Store(version, FormatVersion);
}

void getPKGSource(uint16_t* source)
{
    Store(source, SourceId);
}

void getPKGResField(uint32_t* field)
{
    Store(field, 0);
}

void getPKGReserved(void* reserved)
{
    StoreBytes(reserved, std::array<std::uint8_t, 7>{});
}

int getPKGFileSize(uint32_t* size, const char* path)
{
    struct stat status {};
    if (::stat(text::OrEmpty(path), &status) != 0 || status.st_size > UINT32_MAX)
        return 1;
    Store(size, static_cast<std::uint32_t>(status.st_size));
    return 0;
}

int getPKGOptions(uint32_t* options, const char* name)
{
    const int compressed = checkFileExtension(name, ".zbb");
    if (compressed != 0 && options != nullptr)
        *options |= Option::Compressed;
    return compressed;
}

int checkFileExtension(const char* name, const char* extension)
{
    return text::EndsWithNoCase(text::OrEmpty(name), text::OrEmpty(extension)) ? 1 : 0;
}

unsigned sizeofpellbbfilecfgrecord()
{
    return ConfigRecord::Size;
}

const char* getbbfilecfgrecordname(const void* record)
{
    if (record == nullptr)
        return "";
    std::memmove(grecord.data(), record, ConfigRecord::Size);
    const wire::View copy(wire::AsBytes(grecord.data(), ConfigRecord::Size));
    return copy[ConfigRecord::InUse] != 0 ? copy[ConfigRecord::Name].data() : "";
}
