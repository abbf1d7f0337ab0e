// Shows the processor's firmware version, flashes a signed package and waits for the reboot that it may cause.

#include <redozuzo/commands/Flasher.hpp>
#include <redozuzo/commands/Reset.hpp>
#include <redozuzo/commands/Status.hpp>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace flash = Zarn::SecureFlash;

/// Draws one bar for the upload and one for the update. It only ever appends, so a pipe gets the same lines.
class BarFlasher : public flash::Flasher {
public:
    using Flasher::Flasher;

    void ReportStatus(const char* status) override
    {
        if (status == std::string_view("Uploading image"))
            BeginBar("upload");
        else if (status == std::string_view("Updating firmware"))
            BeginBar("update");
        else
            EndBar();
    }

    void ReportProgress(int percent) override
    {
        m_percent = std::clamp(percent, 0, 100);
        for (; m_drawn < m_percent * Width / 100; ++m_drawn)
            std::putchar('#');
        std::fflush(stdout);
    }

private:
    static constexpr int Width = 40;

    void BeginBar(const char* name)
    {
        std::printf("%-9s [", name);
        m_open = true;
        m_drawn = m_percent = 0;
    }

    void EndBar()
    {
        if (std::exchange(m_open, false))
            std::printf("%*s] %d%%\n", Width - m_drawn, "", m_percent);
    }

    bool m_open = false;
    int m_drawn = 0;
    int m_percent = 0;
};

static int Fail(const char* reason)
{
    std::fprintf(stderr, "%s\n", reason);
    return 1;
}

static bool ShowVersion(PELL::Channel& channel)
{
    const vqstl::CStrA version = Zarn::GetFirmwareVersionString(&channel);
    std::printf("firmware  %s\n", version.empty() ? "unknown" : version.c_str());
    return !version.empty();
}

int main(int argc, char** argv)
{
    flash::ImageFile image;
    if (argc != 2 || !image.Load(argv[1]))
        return Fail("usage: flash SIGNED-PACKAGE");

    const PELL::Initializer initializer;
    PELL::Channel channel(PELL_Purpose_General);
    if (!ShowVersion(channel))
        return 1;
    std::printf("package   %s %s, %zu bytes\n", image.GetName().c_str(), image.GetVersion().ToString().c_str(),
                image.GetImageSize());

    BarFlasher flasher(&channel);
    flasher.SetComponentFileName(argv[1]);
    if (!flasher.FlashImage(image))
        return Fail(flasher.GetErrorMessage());

    if ((image.GetFlagBits() & flash::Image::RebootsProcessor) != 0) {
        std::puts("reboot    waiting for the processor");
        if (!Zarn::WaitForRebootToComplete(&channel, Zarn::RebootSeconds))
            return Fail("The processor did not come back.");
    }
    return ShowVersion(channel) ? 0 : 1;
}
