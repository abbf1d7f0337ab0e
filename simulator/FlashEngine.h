#pragma once

#include "simulator/Clock.h"
#include "simulator/Identity.h"
#include "simulator/Package.h"
#include "simulator/Resets.h"

#include <optional>

namespace sim {

/// The firmware-update engine. Within one session it takes a package in order, checks it against its fingerprint and
/// writes it as the clock runs. A written package that asks for a reboot gets one when the session is closed, and the
/// processor comes back with that package's version.
class FlashEngine {
public:
    static constexpr std::uint16_t Command = 0x0089;
    static constexpr std::uint16_t LegacyCommand = 0x0050;

    enum Operation : std::uint32_t { QueryStatus, Open, Close, Upload, Dispatch, QueryHandler, ResetHandler };
    enum Selector : std::uint32_t { StateValue = 1, PercentValue, ErrorValue };
    enum State : std::uint32_t { Idle, Verifying, Done, Failed, Writing };
    enum Result : std::uint32_t { Ok = 0, InUse = 2, NoSession = 4, BadParameter = 5, BadImage = 6 };

    /// An update that the engine has accepted.
    struct Update {
        Bytes image;
        std::string fileName;
        std::uint32_t dispatchFlags = 0;
    };

    FlashEngine(const Clock& clock, Identity& identity, const Resets& resets);

    Packet Handle(const Packet& request);
    Packet HandleLegacy(const Packet& request) const;

    /// Forgets the session and the handler's update, as a reboot does.
    void Restart();

    bool HasSession() const { return m_session.has_value(); }
    State HandlerState() const;

    std::vector<Update> updates;

    /// Switched off, an image is only hashed as it arrives.
    bool keepImages = true;

    Duration writeTime = std::chrono::seconds(30);
    std::uint32_t stuckAt = 100;           ///< the percentage that an update never gets beyond
    std::optional<std::uint32_t> failWith; ///< the error code with which an update ends

    std::string passString = "2.06 pass 17 Mar 14 2022";

private:
    struct Session {
        void Take(const Bytes& chunk);
        Packet Header() const { return {Packet{ToBytes(head)}.Slice(headerAt, Package::HeaderSize)}; }

        Bytes image;
        std::size_t size = 0;
        std::string head; ///< the image, at least up to the end of its header
        std::size_t headerAt = std::string::npos;
        Fingerprint fingerprint;
        bool written = false;
    };

    Result CarryOut(const Packet& request, const Bytes& data, Packet& response);
    Result HandleUpload(std::size_t offset, const Bytes& chunk);
    Result HandleDispatch(std::uint32_t flags, const Bytes& fileName);
    Result HandleQuery(std::uint32_t selector, Packet& response) const;
    void CloseSession();
    std::uint32_t Percent() const;

    const Clock& m_clock;
    Identity& m_identity;
    const Resets& m_resets;
    std::optional<Session> m_session;
    std::optional<Duration> m_dispatchedAt; // the handler's state, which outlives a session
};

} // namespace sim
