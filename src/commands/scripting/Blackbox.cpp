#include <redozuzo/commands/Blackbox.h>

#include "channel/PacketHeader.h"
#include "commands/scripting/BlackboxHandle.h"

#include <cstring>

int32_t bb_fd = -1;

namespace {

constexpr std::uint8_t ServiceId = 17;
constexpr std::uint32_t ProtocolVersion = 2;

enum Operation : std::uint32_t {
    Register = 1,
    Unregister = 2,
    SetCode = 3,
    Describe = 4,
    Log = 6,
    LogInstance = 9,
    LogStatic = 11,
    AllocateClass = 13,
};

enum DescriptorKind : std::uint32_t { ClassDescriptor = 1, CodeDescriptor = 2, FieldDescriptor = 3 };

namespace Request {
constexpr wire::U32 Version{8};
constexpr wire::U32 Operation{12};
constexpr wire::U32 Handle{16}; ///< in all but a registration and a class allocation
} // namespace Request

namespace RegisterRequest {
constexpr wire::Text<32> Name{16};
constexpr wire::U32 ClassHandle{48};
constexpr wire::U32 Options{52};
constexpr wire::U32 RecordSize{56};
constexpr unsigned Size = 64;
} // namespace RegisterRequest

namespace CodeRequest {
constexpr wire::U32 Kind{20};
constexpr wire::U32 Code{28};
constexpr unsigned Size = 36;
} // namespace CodeRequest

namespace DescriptorRequest {
constexpr wire::U32 Kind{20};
constexpr wire::U32 Length{24};
constexpr wire::Bytes<966> Record{28};
} // namespace DescriptorRequest

namespace LogRequest {
constexpr wire::U32 Length{20};
constexpr wire::U32 Instance{24};
constexpr wire::Bytes<962> Data{32};
} // namespace LogRequest

namespace ClassRequest {
constexpr wire::Text<32> Name{20};
constexpr unsigned Size = wire::End(Name);
} // namespace ClassRequest

namespace Response {
constexpr wire::U32 Status{8};
constexpr wire::U32 Handle{12};
} // namespace Response

std::array<std::uint8_t, wire::End(LogRequest::Data)> greq;
std::array<std::uint8_t, wire::End(Response::Handle)> gresp;
std::uint32_t gsize = 0; ///< the variable length of the last request that had one
std::uint32_t ghandle = 0;
std::uint16_t s_sequence = 0;

void Reset()
{
    ++s_sequence;
    greq = {};
    gresp = {};
}

/// The size field is left for the caller to fill.
wire::Writer Begin(Operation operation, std::uint32_t handle = 0)
{
    Reset();
    const wire::Writer request(greq);
    PELL::WriteHeader(request, {0, s_sequence, 0, ServiceId, 0});
    request.Set(Request::Version, ProtocolVersion);
    request.Set(Request::Operation, operation);
    request.Set(Request::Handle, handle);
    return request;
}

bool Fits(const void* data, std::uint32_t length, std::size_t room)
{
    return length <= room && (data != nullptr || length == 0);
}

/// Leaves nothing of the previous request, which a caller that ignores the result would send again.
int Refuse()
{
    Reset();
    gsize = 0;
    return PELLERR_InvalidParameter;
}

int BuildDescriptor(DescriptorKind kind, std::uint32_t handle, const void* record, std::uint32_t length)
{
    if (!Fits(record, length, DescriptorRequest::Record.size))
        return Refuse();
    const wire::Writer request = Begin(Describe, handle);
    request.Set(DescriptorRequest::Kind, kind);
    request.Set(DescriptorRequest::Length, length);
    request.Set(DescriptorRequest::Record, wire::AsBytes(record, length));
    gsize = length;
    return 0;
}

int BuildLog(Operation operation, std::uint32_t handle, std::uint32_t instance, const void* data, std::uint32_t length)
{
    if (!Fits(data, length, LogRequest::Data.size))
        return Refuse();
    const wire::Writer request = Begin(operation, handle);
    request.Set(LogRequest::Length, length);
    request.Set(LogRequest::Instance, instance);
    request.Set(LogRequest::Data, wire::AsBytes(data, length));
    gsize = length;
    return 0;
}

} // namespace

int bb_class_allocate(const char* name)
{
    const wire::Writer request = Begin(AllocateClass);
    request.Set(PELL::Header::Size, ClassRequest::Size);
    request.Set(ClassRequest::Name, name);
    gsize = ClassRequest::Size;
    return 0;
}

int bb_register(const char* name, uint32_t classHandle, uint32_t options, uint32_t recordSize)
{
    const wire::Writer request = Begin(Register);
    request.Set(RegisterRequest::Name, name);
    request.Set(RegisterRequest::ClassHandle, classHandle);
    request.Set(RegisterRequest::Options, options);
    request.Set(RegisterRequest::RecordSize, recordSize);
    gsize = recordSize;
    return 0;
}

int bb_unregister(uint32_t handle)
{
    Begin(Unregister, handle);
    return 0;
}

int bb_code_set(uint32_t handle, uint32_t code)
{
    const wire::Writer request = Begin(SetCode, handle);
    request.Set(CodeRequest::Kind, CodeDescriptor);
    request.Set(CodeRequest::Code, code);
    return 0;
}

int bb_descriptor_class(uint32_t handle, uint32_t length, const void* record)
{
    return BuildDescriptor(ClassDescriptor, handle, record, length);
}

int bb_descriptor_code(uint32_t handle, uint32_t length, const void* record)
{
    return BuildDescriptor(CodeDescriptor, handle, record, length);
}

int bb_descriptor_field(uint32_t handle, uint32_t length, const void* record)
{
    return BuildDescriptor(FieldDescriptor, handle, record, length);
}

int bb_log(uint32_t handle, const void* data, uint32_t length)
{
    return BuildLog(Log, handle, 0, data, length);
}

int bb_log_instance(uint32_t handle, uint32_t instance, const void* data, uint32_t length)
{
    return BuildLog(LogInstance, handle, instance, data, length);
}

int bb_log_static(uint32_t handle, const void* data, uint32_t length)
{
    return BuildLog(LogStatic, handle, 0, data, length);
}

// clang-format off
unsigned sizeofbbclassalloc() { return ClassRequest::Size; }
unsigned sizeofbbregister() { return RegisterRequest::Size; }
unsigned sizeinunregister() { return wire::End(Request::Handle); }
unsigned sizeinbbcodeset() { return CodeRequest::Size; }
unsigned sizeinbblog() { return LogRequest::Data.offset + sizeof(std::uint32_t); }
unsigned sizeofbbdescriptorcode() { return unsigned{DescriptorRequest::Record.offset} + gsize; }
unsigned sizeinbblogm() { return unsigned{LogRequest::Data.offset} + gsize; }
unsigned sizeofBBDESCRIPTOR() { return gsize; }
unsigned sizeofBBPELLRESP() { return sizeof gresp; }

uint8_t* getreq() { return greq.data(); }
uint8_t* getresp() { return gresp.data(); }
// clang-format on

void setreq(const void* request)
{
    if (request != nullptr)
        std::memmove(greq.data(), request, greq.size());
}

void setresp(const void* response)
{
    if (response != nullptr)
        std::memmove(gresp.data(), response, gresp.size());
}

void updatehandle()
{
    ghandle = wire::View(gresp)[Response::Handle];
}

std::uint32_t blackbox::Handle()
{
    return ghandle;
}

uint32_t respmsgrcode()
{
    return wire::View(gresp)[Response::Status];
}

uint16_t resphdrseq()
{
    return wire::View(gresp)[PELL::Header::Sequence];
}

int resphdrseqandpackseqcheck()
{
    return resphdrseq() != s_sequence ? 1 : 0;
}

void updatebbfd(int32_t value)
{
    bb_fd = value;
}
