// What only works across the library's boundary when inline code, templates and virtual tables are exported as the
// headers need them. It reaches for no processor.

#include <redozuzo/redozuzo.hpp>

#include <cstdio>

namespace {

struct Watcher : Zarn::SecureFlash::Flasher {
    using Flasher::Flasher;
    void ReportStatus(const char* text) override { statuses.emplace_back(vqstl::CStrA(text) + "."); }

    vqstl::vector<vqstl::CStrA> statuses;
};

} // namespace

int main()
{
    Watcher watcher(nullptr);
    OXBY::CMD::BLOB command(nullptr);
    const bool ok = !watcher.FlashImage("", 0) && watcher.statuses[0] == "Starting firmware update session." &&
                    !command.ExecuteCommand() && vqstl::CStrA::Format("%u", command.Status()) == "22";
    std::puts(ok ? "The C++ program works" : "The C++ program FAILED");
    return ok ? 0 : 1;
}
