// The walk over the table, and the look-ups of records. What the records mean is in SMBIOSRecords.cpp.

#include <redozuzo/foundation/SMBIOS.hpp>

#include "foundation/SMBIOSSource.h"
#include "foundation/Trace.h"
#include "foundation/Wire.h"

#include <memory>

namespace vqsrv {
namespace {

using Records = std::vector<SMBIOS_RECORD>;

namespace Header {
constexpr wire::U8 Type{0};
constexpr wire::U8 Length{1};
constexpr wire::U16 Handle{2};
constexpr std::size_t Size = wire::End(Handle);
} // namespace Header

constexpr std::string_view EndOfStrings{"\0\0", 2};

constexpr wire::U16 FirmwareType{4};

namespace MemoryArea {
constexpr std::size_t Size = 16;
constexpr wire::U32 Identifier{0};
} // namespace MemoryArea

/// Takes the next record off the front. A damaged one leaves no way to find those behind it, and so ends the table.
std::optional<SMBIOS_RECORD> TakeRecord(wire::View& table)
{
    const std::size_t length = table[Header::Length];
    if (length < Header::Size || length > table.Size())
        return std::nullopt;

    const std::string_view rest = wire::AsText(table[wire::Tail{length}]);
    const std::size_t end = std::min(rest.find(EndOfStrings), rest.size());
    const std::string_view wholeStrings = rest.substr(0, rest.rfind('\0', end) + 1);
    const SMBIOS_RECORD record{table[Header::Type], table[Header::Handle], table.All().first(length), wholeStrings};

    table = table.At(wire::Tail{length + end + EndOfStrings.size()});
    return record;
}

Records ListRecords(wire::View table)
{
    const trace::Scope scope("SMBIOS::CountRecordsAndCreateIndex");
    Records records;
    while (const auto record = TakeRecord(table))
        records.push_back(*record);
    return records;
}

auto OfType(std::uint32_t type)
{
    return [type](const SMBIOS_RECORD& record) { return record.type == type; };
}

auto OfFirmwareType(std::uint16_t type)
{
    return [type](const SMBIOS_RECORD& record) {
        const wire::View fields(record.formatted);
        return record.type == SMBIOS_FirmwareVersion && fields.Holds(FirmwareType) && fields[FirmwareType] == type;
    };
}

template <class Item, class Predicate>
const Item* Find(const std::vector<Item>& items, Predicate matches, std::uint32_t index = 0)
{
    for (const Item& item : items) {
        if (matches(item) && index-- == 0)
            return &item;
    }
    return nullptr;
}

template <class Item, class Predicate>
std::uint32_t Count(const std::vector<Item>& items, Predicate matches)
{
    return static_cast<std::uint32_t>(std::count_if(items.begin(), items.end(), matches));
}

template <class Item, class Predicate>
vqstl::vector<const Item*> List(const std::vector<Item>& items, Predicate matches)
{
    vqstl::vector<const Item*> list;
    list.reserve(Count(items, matches));
    for (const Item& item : items) {
        if (matches(item))
            list.emplace_back(&item);
    }
    return list;
}

std::vector<SMBIOS_MEMORY_AREA> ListMemoryAreas(const Records& records)
{
    std::vector<SMBIOS_MEMORY_AREA> areas;
    for (const SMBIOS_RECORD* record : List(records, OfType(SMBIOS_ReservedMemory))) {
        const wire::View fields(record->formatted);
        for (wire::Tail next{Header::Size}; const auto entry = fields.Take(next, MemoryArea::Size);) {
            areas.push_back({wire::View(*entry)[MemoryArea::Identifier], *entry});
            next.offset += MemoryArea::Size;
        }
    }
    return areas;
}

} // namespace

/// Never changes once it is made, so it is read without a lock.
struct [[gnu::visibility("hidden")]] SMBIOS::Table
{
    std::vector<std::uint8_t> bytes;
    Records records;
    std::vector<SMBIOS_MEMORY_AREA> memoryAreas;
};

constinit SMBIOS SMBios(false);

SMBIOS::~SMBIOS()
{
    delete m_table.exchange(nullptr);
}

bool SMBIOS::Load()
{
    const trace::Scope scope("SMBIOS::Load");
    if (m_table != nullptr)
        return true;

    auto table = std::make_unique<Table>();
    table->bytes = smbios::LoadVMware();
    table->records = ListRecords(wire::View(table->bytes));
    if (table->records.empty())
        return false;
    table->memoryAreas = ListMemoryAreas(table->records);

    // Of threads that load at the same time, the first to finish supplies the table for all.
    const Table* const mine = table.release();
    if (const Table* none = nullptr; !m_table.compare_exchange_strong(none, mine))
        delete mine;
    return true;
}

bool SMBIOS::IsValid()
{
    return m_table != nullptr || Load();
}

const SMBIOS::Table& SMBIOS::Loaded()
{
    static const Table s_Empty;
    return IsValid() ? *m_table : s_Empty;
}

const SMBIOS_RECORD* SMBIOS::GetFirstRecordOfType(std::uint32_t type)
{
    return GetRecordByType(type, 0);
}

const SMBIOS_RECORD* SMBIOS::GetRecordByType(std::uint32_t type, std::uint32_t index)
{
    return Find(Loaded().records, OfType(type), index);
}

const SMBIOS_RECORD* SMBIOS::GetRecordByHandle(std::uint16_t handle)
{
    return Find(Loaded().records, [handle](const SMBIOS_RECORD& record) { return record.handle == handle; });
}

std::uint32_t SMBIOS::CountRecordsByType(std::uint32_t type)
{
    return Count(Loaded().records, OfType(type));
}

SMBIOS::RecordList SMBIOS::GetRecordListByType(std::uint32_t type)
{
    return List(Loaded().records, OfType(type));
}

const SMBIOS_RECORD* SMBIOS::GetVersionRecordByFirmwareType(std::uint16_t firmwareType, std::uint32_t index)
{
    return Find(Loaded().records, OfFirmwareType(firmwareType), index);
}

std::uint32_t SMBIOS::CountVersionRecordsByFirmwareType(std::uint16_t firmwareType)
{
    return Count(Loaded().records, OfFirmwareType(firmwareType));
}

SMBIOS::RecordList SMBIOS::GetVersionRecordListByFirmwareType(std::uint16_t firmwareType)
{
    return List(Loaded().records, OfFirmwareType(firmwareType));
}

const SMBIOS_RECORD* SMBIOS::GetOtherRomInfoRecord()
{
    return GetFirstRecordOfType(SMBIOS_OtherRomInformation);
}

const char* SMBIOS::GetString(const SMBIOS_RECORD* record, std::uint32_t number) noexcept
{
    if (record == nullptr || number == 0)
        return EmptyString;
    std::string_view rest = record->strings;
    while (--number != 0 && !rest.empty())
        rest.remove_prefix(text::UpToZero(rest).size() + 1);
    return rest.empty() ? EmptyString : rest.data();
}

const SMBIOS_MEMORY_AREA* SMBIOS::GetReservedMemoryArea(std::uint32_t identifier)
{
    return Find(Loaded().memoryAreas, [identifier](const SMBIOS_MEMORY_AREA& area) {
        return area.identifier == identifier || area.identifier == __builtin_bswap32(identifier);
    });
}

vqstl::vector<const SMBIOS_MEMORY_AREA*> SMBIOS::GetReservedMemoryAreaList()
{
    return List(Loaded().memoryAreas, [](const SMBIOS_MEMORY_AREA& /*area*/) { return true; });
}

} // namespace vqsrv
