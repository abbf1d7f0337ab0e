#pragma once

#include <redozuzo/commands/Flasher.hpp>

/// The flasher behind uploadComponent. The scripting tool shows no progress, so the reports go to the debug log.
class VQRestUploadandDownload final : public Zarn::SecureFlash::Flasher {
public:
    explicit VQRestUploadandDownload(PELL::Channel* overChannel) : Flasher(overChannel), channel(overChannel) {}

    void ReportStatus(const char* status) override { Flasher::ReportStatus(status); }
    void ReportProgress(int percent) override { Flasher::ReportProgress(percent); }

    /// Loads and flashes one component, and waits for the reboot that it causes. Gives COMPONENT_Done,
    /// COMPONENT_Failed or COMPONENT_Refused. A null text counts as empty; flags of 0 leave the flasher's own.
    int upload(const char* signatureFile, const char* componentFile, const char* componentName,
               std::uint32_t dispatchFlags);

private:
    PELL::Channel* channel;
};
