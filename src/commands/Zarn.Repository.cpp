#include <redozuzo/commands/Repository.hpp>

#include "commands/OwnChannel.h"
#include "foundation/Owned.h"
#include "foundation/Trace.h"
#include "foundation/Wire.h"
#include "platform/Host.h"

#include <cerrno>

namespace Zarn {
namespace {

using OXBY::CMD::GetOEM;

constexpr int MaxRepeatsWhileEmpty = 50;
constexpr std::chrono::milliseconds PauseWhileEmpty{100};

/// One file on its way. Each step logs why it failed.
class Download {
public:
    Download(GetOEM& command, const char* remoteName, const char* localPath)
        : m_command(command), m_remoteName(remoteName), m_localPath(text::OrEmpty(localPath))
    {
    }

    bool Run()
    {
        if (!Fetch() || !Create() || !AwaitData() || !Store())
            return false;
        while (m_piece.size() == GetOEM::PieceSize) {
            if (!Advance() || !Fetch() || !Store())
                return false;
        }
        return std::fclose(m_file.release()) == 0 || FileFailed("close");
    }

private:
    bool Fetch()
    {
        if (m_command.Read(m_remoteName, m_offset, m_piece))
            return true;
        ReportFailure("Zarn::GetFileFromRepo", m_command);
        return false;
    }

    bool AwaitData()
    {
        for (int repeats = 0; m_piece.empty(); ++repeats) {
            if (repeats == MaxRepeatsWhileEmpty)
                return Failed("No data arrived");
            host::Sleep(PauseWhileEmpty);
            if (!Fetch())
                return false;
        }
        return true;
    }

    bool Advance()
    {
        m_offset += static_cast<std::uint32_t>(GetOEM::PieceSize);
        return m_offset != 0 || Failed("The file does not end within 4 GiB");
    }

    bool Create()
    {
        m_file.reset(std::fopen(m_localPath, "wbe"));
        return m_file || FileFailed("create");
    }

    bool Store()
    {
        return std::fwrite(m_piece.data(), 1, m_piece.size(), m_file.get()) == m_piece.size() || FileFailed("write");
    }

    static bool Failed(const char* reason)
    {
        VQ_LOG(Error, "Zarn::GetFileFromRepo: %s\n", reason);
        return false;
    }

    bool FileFailed(const char* action) const
    {
        const int error = errno;
        VQ_LOG(Error, "Zarn::GetFileFromRepo: Can't %s %s (%d)\n", action, m_localPath, error);
        return false;
    }

    GetOEM& m_command;
    const char* m_remoteName;
    const char* m_localPath;
    owned::File m_file;
    std::uint32_t m_offset = 0;
    wire::ByteSpan m_piece;
};

} // namespace

int GetFileFromRepo(PELL::Channel* channel, const char* remoteName, const char* localPath)
{
    const trace::Scope scope("GetFileFromRepo");
    return WithChannel(channel, [=](PELL::Channel& open) {
        GetOEM command(&open);
        if (Download(command, remoteName, localPath).Run())
            return 0;
        if (!command.EndTransfer())
            VQ_LOG(Error, "Zarn::GetFileFromRepo: Reseting the file transfer request failed\n");
        return 1;
    });
}

} // namespace Zarn
