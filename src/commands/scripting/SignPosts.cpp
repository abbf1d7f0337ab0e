// The blackbox requests of the diagnostics class.

#include "commands/scripting/BlackboxHandle.h"
#include "foundation/Wire.h"

#include <redozuzo/commands/Blackbox.h>

namespace {

constexpr const char* BB_CLASS_DIAGS_TEXT = "Diagnostics Sign Post";
constexpr const char* BB_CODE_SIGNPOST_TEXT = "Sign Post";
constexpr char SIGNPOST_VALUE[] = {'_', 'S', 'P', '$'};

constexpr std::uint32_t RegistrationOptions = 32;

enum Code : std::uint8_t { SignPostCode = 1, MarkerCode = 2 };

namespace Marker {
constexpr wire::U32 Value{0};
constexpr wire::Text<251> Text{4};
constexpr std::size_t Size = wire::End(Text);
} // namespace Marker

namespace BLACKBOX_DESCRIPTOR_RECORD {
constexpr wire::U8 Number{1};
constexpr wire::U8 Code{2};
constexpr wire::U8 Field{3};
constexpr wire::Bytes<3> Format{4};
constexpr wire::Text<88> Text{8};
constexpr std::size_t Size = wire::End(Text);
} // namespace BLACKBOX_DESCRIPTOR_RECORD

struct Descriptor {
    Code code;
    std::uint8_t field;
    std::array<std::uint8_t, 3> format; ///< tells the log's readers how to show the data
    const char* text;
};

constexpr Descriptor SignPostDescriptors[] = {{SignPostCode, 0, {0x23, 4, 1}, BB_CODE_SIGNPOST_TEXT}};
constexpr Descriptor MarkerDescriptors[] = {{MarkerCode, 0, {0x23, 1, 3}, "Marker Post"}};
constexpr Descriptor MarkerFieldDescriptors[] = {
    {MarkerCode, 0, {0x23, 4, 3}, "Marker Value"},
    {MarkerCode, 1, {0x13, 0xFF, 3}, "Marker Text"},
};

template <std::size_t Count>
int Describe(decltype(bb_descriptor_code) build, std::uint8_t number, const Descriptor (&descriptors)[Count])
{
    namespace Record = BLACKBOX_DESCRIPTOR_RECORD;

    std::uint8_t records[Count][Record::Size] = {};
    for (std::size_t i = 0; i < Count; ++i) {
        const wire::Writer record(records[i]);
        record.Set(Record::Number, number);
        record.Set(Record::Code, descriptors[i].code);
        record.Set(Record::Field, descriptors[i].field);
        record.Set(Record::Format, descriptors[i].format);
        record.Set(Record::Text, descriptors[i].text);
    }
    return build(blackbox::Handle(), sizeof records, records);
}

} // namespace

int bb_class_allocate_wrapper()
{
    return bb_class_allocate(BB_CLASS_DIAGS_TEXT);
}

int bb_register_wrapper(uint32_t classHandle)
{
    return bb_register(BB_CLASS_DIAGS_TEXT, classHandle, RegistrationOptions, sizeof SIGNPOST_VALUE);
}

int bb_register_mwrapper(uint32_t classHandle)
{
    return bb_register(BB_CLASS_DIAGS_TEXT, classHandle, RegistrationOptions, Marker::Size);
}

int bb_unregister_wrapper()
{
    return bb_unregister(blackbox::Handle());
}

int bb_code_set_wrapper()
{
    return bb_code_set(blackbox::Handle(), SignPostCode);
}

int bb_code_set_mwrapper()
{
    return bb_code_set(blackbox::Handle(), MarkerCode);
}

int bb_descriptor_code_wrapper(uint8_t code)
{
    return Describe(bb_descriptor_code, code, SignPostDescriptors);
}

int bb_descriptor_code_mwrapper(uint8_t code)
{
    return Describe(bb_descriptor_code, code, MarkerDescriptors);
}

int bb_descriptor_field_mwrapper(uint8_t code)
{
    return Describe(bb_descriptor_field, code, MarkerFieldDescriptors);
}

int bb_log_wrapper()
{
    return bb_log(blackbox::Handle(), SIGNPOST_VALUE, sizeof SIGNPOST_VALUE);
}

int bb_log_static_wrapper()
{
    return bb_log_static(blackbox::Handle(), SIGNPOST_VALUE, sizeof SIGNPOST_VALUE);
}

int WriteMarkerPost_instance(uint32_t value, uint32_t instance, const char* text)
{
    std::uint8_t record[Marker::Size] = {};
    const wire::Writer marker(record);
    marker.Set(Marker::Value, value);
    marker.Set(Marker::Text, text);
    return bb_log_instance(blackbox::Handle(), instance, record, sizeof record);
}

int markerpost_wrapper(uint32_t value, uint32_t instance, const char* text)
{
    return WriteMarkerPost_instance(value, instance, text);
}
