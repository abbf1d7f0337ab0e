// A hostile processor, and an attacker on the way to it, against whole operations: opening a channel, agreeing a key,
// logging in, exchanging packets, reading a blob, flashing and downloading.
//
// The simulated processor does the honest work, so that an input need not get the cryptography right. The input is a
// script of faults: each names a request by its number, and changes the response before or after its encryption.

#include "Require.h"
#include "simulator/Machine.h"

#include <redozuzo/channel/PellSecurity.h>
#include <redozuzo/commands/Blob.hpp>
#include <redozuzo/commands/Flash.hpp>
#include <redozuzo/commands/Flasher.hpp>
#include <redozuzo/commands/Repository.hpp>
#include <redozuzo/commands/Scripting.h>
#include <redozuzo/commands/Status.hpp>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using Input = FuzzedDataProvider;
using sim::Packet;

constexpr int MaxFaults = 8;
constexpr int LastRequest = 31;

sim::Machine& machine = sim::TheMachine();
sim::Processor& processor = machine.processor;

// --- What the host does ---

void ExchangePackets(PELL::Channel& channel, Input& input)
{
    Packet request = Packet::Request(sim::Processor::InfoCommand);
    Packet response{sim::Bytes(input.ConsumeIntegralInRange<std::uint32_t>(8, 64))};
    const auto room = static_cast<std::uint32_t>(response.bytes.size());
    if (channel.PacketExchange(request.bytes.data(), response.bytes.data(), room, 0) == PELLERR_Success)
        Require(response.SizeField() <= room && response.Sequence() == request.Sequence());

    PellPing(channel.Handle());
    PellSend(channel.Handle(), request.bytes.data());
    PellRecv(channel.Handle(), response.bytes.data(), room);
}

void ReadBlob(PELL::Channel& channel, Input& /*input*/)
{
    processor.blobStore.blobs = {{"fuzz", {{"blob", {.data = sim::Bytes(5000, 'b'), .finalized = true}}}}};
    vqstl::vector<unsigned char> data;
    vqstl::vector<vqstl::CStrA> names;
    Zarn::BLOB::HEADER header;
    Zarn::BLOB::Read(&channel, "fuzz", "blob", data, &header, nullptr);
    Zarn::BLOB::List(&channel, "fuzz", names);
}

void GetServiceRoot(PELL::Channel& channel, Input& /*input*/)
{
    constexpr std::string_view request = "GET /redfish/v1 HTTP/1.1\r\n\r\n";
    vqstl::vector<unsigned char> response;
    Zarn::BLOB::Redfish(&channel, request.data(), request.size(), response);
}

void Flash(PELL::Channel& channel, Input& /*input*/)
{
    static const sim::Bytes s_Package = sim::Package{.payload = sim::Bytes(3000, 'f')}.Signed();
    processor.flash.updates.clear();
    processor.flash.writeTime = std::chrono::seconds(9);

    Zarn::SecureFlash::Flasher flasher(&channel);
    const bool flashed = flasher.FlashImage(s_Package.data(), static_cast<int>(s_Package.size()));
    Require(flashed == (flasher.GetErrorMessage() == nullptr) && (!flashed || flasher.WasFlashStarted()));

    sim::Bytes returned(2048);
    int length = 0;
    Zarn::QueryDeviceFlashHandler(&channel, 1, nullptr, nullptr, 0, returned.data(), &length);
    Require(length >= 0 && length <= std::ssize(returned));
}

void Download(PELL::Channel& channel, Input& /*input*/)
{
    processor.repository = {};
    processor.repository.files["file"] = sim::Bytes(5000, 'd');
    Zarn::GetFileFromRepo(&channel, "file", machine.disk.Path("/download").c_str());
}

void GetVersion(PELL::Channel& channel, Input& /*input*/)
{
    Zarn::GetFirmwareVersionString(&channel);
    Zarn::GetPassString(&channel);
}

/// An input picks one of these. Each sets up what it needs of the processor, so that no input depends on another.
constexpr void (*Operations[])(PELL::Channel&, Input&) = {ExchangePackets, ReadBlob, GetServiceRoot,
                                                          Flash,           Download, GetVersion};

// --- What the processor does ---

/// Overwrites some bytes, and may change the packet's length with or without its size field.
std::function<void(Packet&)> TakeEdit(Input& input)
{
    enum Length { Kept, Changed, ChangedSilently, kMaxValue = ChangedSilently };
    const auto length = input.ConsumeEnum<Length>();
    const auto size = input.ConsumeIntegralInRange<std::size_t>(0, 4200);
    const auto offset = input.ConsumeIntegral<std::uint16_t>();
    const auto bytes = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegral<std::uint8_t>() % 32);
    return [=](Packet& packet) {
        packet.Put(offset % (packet.bytes.size() + 1), bytes);
        if (length == Changed)
            packet.Resize(size);
        else if (length == ChangedSilently)
            packet.bytes.resize(size);
    };
}

void TakeFault(Input& input)
{
    enum Kind { Rewrite, Tamper, Inject, Status, Refuse, Drop, Delay, Reboot, OfferPoint, kMaxValue = OfferPoint };
    sim::Fault& fault = processor.faults.OnAny().After(input.ConsumeIntegralInRange(0, LastRequest));
    fault.Times(input.ConsumeIntegralInRange(1, 4));

    switch (input.ConsumeEnum<Kind>()) {
    case Rewrite:
        fault.Rewrite(TakeEdit(input));
        break;
    case Tamper:
        fault.InTransit([edit = TakeEdit(input)](sim::Transit& transit) { edit(transit.packets.front()); });
        break;
    case Inject:
        fault.InTransit([edit = TakeEdit(input)](sim::Transit& transit) {
            transit.packets.push_back(transit.packets.front());
            edit(transit.packets.front());
        });
        break;
    case Status:
        fault.Status(input.ConsumeIntegral<std::uint8_t>());
        break;
    case Refuse:
        fault.Refuse(input.ConsumeBool() ? Packet::AccessDenied : Packet::BadRequest);
        break;
    case Drop:
        fault.Drop();
        break;
    case Delay:
        fault.Delay(std::chrono::seconds(2 * input.ConsumeIntegral<std::uint8_t>()));
        break;
    case Reboot:
        fault.Reboot(std::chrono::seconds(2 * input.ConsumeIntegral<std::uint8_t>()));
        break;
    case OfferPoint:
        processor.security.offeredPoint = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegral<std::uint8_t>());
        break;
    }
}

// --- One run ---

struct EnrolledClient : vqsrv::crypto::PublicKeyContext {
    EnrolledClient()
    {
        const auto certificate = sim::Certificate::SelfSigned();
        const sim::Bytes pfx = certificate.Pfx("");
        (*this)->ImportPFX(pfx.data(), pfx.size(), "", vqsrv::crypto::Encoding::DER);
        processor.sessions.EnrolCertificate(certificate.Der());
    }
};

void ChooseCredentials(Input& input)
{
    static EnrolledClient* const s_Client = new EnrolledClient; // never freed, since OpenSSL may be gone at exit
    if (!input.ConsumeBool()) {
        Require(initiate_credentials(sim::Sessions::User, sim::Sessions::Password) == PELLERR_Success);
        return;
    }
    VQSRV_CREDENTIALS credentials;
    credentials.CredentialType = PELL_CredentialType_PublicKey;
    credentials.pPublicKeyContext = s_Client;
    Require(PellUseCredentials(&credentials) == PELLERR_Success);
}

/// Undoes what the last input did.
void Restore()
{
    static const PELL::Initializer s_Initializer;
    static const PELL::Channel s_Bystander(PELL_Purpose_General);

    processor.faults.Clear();
    processor.received.clear();
    processor.receivedOnWire.clear();
    processor.security.offeredPoint.reset();
    processor.redfish.keepRequests = false;
    processor.Reboot({});
    machine.driver.openAttempts.clear();
    machine.clock.TakeSleeps();

    // Once a status reply has claimed an old generation, only a channel that is already secured asks again.
    if (PellNeedsReset(s_Bystander.Handle()) != 0)
        Require(PellReset(s_Bystander.Handle()) == PELLERR_Success);
    if (PellIsSecuritySupported() != 1)
        Require(PellSec_NegotiateEncryption(s_Bystander.Handle()) == PELLERR_Success);

    // The first generation learned is kept, so it must come from an honest reply.
    Require(Zarn::GetGeneration(nullptr) == processor.identity.generation);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Restore();
    const std::size_t openNodes = machine.driver.OpenCount();

    Input input(data, size);
    const auto operation = input.PickValueInArray(Operations);
    const bool autoReset = input.ConsumeBool();
    ChooseCredentials(input);
    for (int faults = input.ConsumeIntegralInRange(0, MaxFaults); faults > 0; --faults)
        TakeFault(input);

    PELL::Channel channel(PELL_Purpose_General);
    PellSetAutoReset(channel.Handle(), autoReset);
    operation(channel, input);
    channel.Close();

    Require(machine.driver.OpenCount() == openNodes);
    for (const Packet& packet : processor.receivedOnWire)
        Require(sim::ToText(packet.bytes).find(sim::Sessions::Password) == std::string::npos);
    return 0;
}
