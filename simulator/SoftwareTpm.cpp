#include "simulator/SoftwareTpm.h"

#include "simulator/Machine.h"

#include <csignal>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {
namespace {

// From the TPM 2.0 standard.
enum Tag : std::uint16_t { NoSessions = 0x8001, WithSessions = 0x8002 };
enum Algorithm : std::uint16_t { Rsa = 0x01, Sha256 = 0x0B, Null = 0x10, RsaSsa = 0x14 };
enum Code : std::uint32_t {
    EvictControl = 0x120,
    CreatePrimary = 0x131,
    FlushContext = 0x165,
    GetCapability = 0x17A,
    HashSequenceStart = 0x186,
};
enum Handle : std::uint32_t {
    Owner = 0x40000001,
    PasswordSession = 0x40000009,
    Endorsement = 0x4000000B,
    FirstTransient = 0x80000000,
    AttestationKey = 0x81010002,
};
constexpr std::size_t HeaderSize = 10;
constexpr std::size_t ModulusSize = 256;

/// Big-endian fields, one after the other.
struct Fields {
    Fields& U8(std::size_t value) { return Raw({static_cast<std::uint8_t>(value)}); }
    Fields& U16(std::size_t value) { return U8(value >> 8).U8(value); }
    Fields& U32(std::size_t value) { return U16(value >> 16).U16(value); }
    Fields& Sized(const Bytes& data) { return U16(data.size()).Raw(data); }
    Fields& EmptyPassword() { return U32(9).U32(PasswordSession).Sized({}).U8(0).Sized({}); }

    Fields& Raw(const Bytes& data)
    {
        for (const std::uint8_t byte : data)
            bytes.push_back(byte);
        return *this;
    }

    Bytes bytes;
};

std::uint32_t U32At(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | bytes.at(offset + i);
    return value;
}

template <class Result>
Result Check(Result result, const char* what)
{
    if (result < 0)
        throw std::system_error(errno, std::generic_category(), std::string("swtpm (is it installed?): ") + what);
    return result;
}

struct Socket {
    Socket() = default;
    Socket(const Socket&) = delete;
    ~Socket() { ::close(descriptor); }

    /// Calls bind or connect.
    template <class Call>
    void Attach(Call call, const std::string& path) const
    {
        sockaddr_un address{AF_UNIX, {}};
        if (path.copy(address.sun_path, sizeof address.sun_path - 1) != path.size())
            throw std::length_error("too long for a socket: " + path);
        Check(call(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), path.c_str());
    }

    void Listen(const std::string& path) const
    {
        Attach(::bind, path);
        Check(::listen(descriptor, SOMAXCONN), "listen");
    }

    const int descriptor = Check(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
};

/// The sockets listen before the emulator starts, so no client has to wait for it to be ready.
pid_t StartEmulator(const std::string& directory)
{
    const Socket commands;
    const Socket control;
    commands.Listen(directory + "/socket");
    control.Listen(directory + "/socket.ctrl");

    const std::string state = "dir=" + directory;
    const std::string server = "type=unixio,fd=" + std::to_string(commands.descriptor);
    const std::string ctrl = "type=unixio,fd=" + std::to_string(control.descriptor);
    const std::string log = "file=" + directory + "/log";
    const pid_t parent = ::getpid();
    const pid_t child = Check(::fork(), "fork");
    if (child != 0)
        return child;

    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent) {
        ::fcntl(commands.descriptor, F_SETFD, 0);
        ::fcntl(control.descriptor, F_SETFD, 0);
        ::execlp("swtpm", "swtpm", "socket", "--tpm2", "--flags", "not-need-init,startup-clear", "--tpmstate",
                 state.c_str(), "--server", server.c_str(), "--ctrl", ctrl.c_str(), "--log", log.c_str(), nullptr);
    }
    ::_exit(EXIT_FAILURE);
}

Bytes SigningKeyTemplate()
{
    // fixedTPM, fixedParent, sensitiveDataOrigin, userWithAuth, restricted and sign.
    constexpr std::uint32_t Attributes = 0x00050072;

    Fields key;
    key.U16(Rsa).U16(Sha256).U32(Attributes).Sized({});
    key.U16(Null).U16(RsaSsa).U16(Sha256).U16(8 * ModulusSize).U32(0);
    return key.Sized({}).bytes;
}

} // namespace

SoftwareTpm::SoftwareTpm() : m_directory(TheMachine().disk.Path("/tpm"))
{
    std::filesystem::create_directory(m_directory);
    m_process = StartEmulator(m_directory);
    LoadedObjectCount(); // an emulator that did not start should fail here, not as a missing TPM in the library
    TheMachine().tpmRoutes = {{.tcti = "swtpm:path=" + m_directory + "/socket"}};
}

SoftwareTpm::~SoftwareTpm()
{
    TheMachine().tpmRoutes.clear();
    ::kill(m_process, SIGKILL);
    ::waitpid(m_process, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
}

Bytes SoftwareTpm::ProvisionSigningKey(const std::string& password) const
{
    const Bytes sensitive = Fields().Sized(ToBytes(password)).Sized({}).bytes;
    const Bytes key = SigningKeyTemplate();
    const Bytes created =
        Execute(WithSessions, CreatePrimary,
                Fields().U32(Endorsement).EmptyPassword().Sized(sensitive).Sized(key).Sized({}).U32(0).bytes);

    const std::uint32_t loaded = U32At(created, 0);
    Execute(WithSessions, EvictControl, Fields().U32(Owner).U32(loaded).EmptyPassword().U32(AttestationKey).bytes);
    Execute(NoSessions, FlushContext, Fields().U32(loaded).bytes);

    // After the handle and two sizes comes the template again, and the modulus fills its last field.
    return Packet{created}.Slice(4 + 4 + 2 + key.size(), ModulusSize);
}

void SoftwareTpm::LeakObject() const
{
    Execute(NoSessions, HashSequenceStart, Fields().Sized({}).U16(Sha256).bytes);
}

std::size_t SoftwareTpm::LoadedObjectCount() const
{
    constexpr std::uint32_t Handles = 1;
    constexpr std::size_t CountOffset = 5;
    const Bytes query = Fields().U32(Handles).U32(FirstTransient).U32(100).bytes;
    return U32At(Execute(NoSessions, GetCapability, query), CountOffset);
}

Bytes SoftwareTpm::Execute(std::uint16_t tag, std::uint32_t code, const Bytes& body) const
{
    const Socket connection;
    connection.Attach(::connect, m_directory + "/socket");
    const Bytes command = Fields().U16(tag).U32(HeaderSize + body.size()).U32(code).Raw(body).bytes;
    Check(::send(connection.descriptor, command.data(), command.size(), MSG_NOSIGNAL), "send");

    const auto receive = [&](std::size_t size) {
        Bytes bytes(size);
        if (size != 0 &&
            Check(::recv(connection.descriptor, bytes.data(), size, MSG_WAITALL), "recv") != std::ssize(bytes))
            throw std::runtime_error("swtpm: short response");
        return bytes;
    };
    const Bytes header = receive(HeaderSize);
    if (const std::uint32_t result = U32At(header, 6); result != 0)
        throw std::runtime_error("swtpm: command " + std::to_string(code) + " gave " + std::to_string(result));
    return receive(U32At(header, 2) - HeaderSize);
}

} // namespace sim
