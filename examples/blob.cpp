// Stores a text in the processor's blob store, fetches it and deletes it again.

#include <redozuzo/channel/Channel.hpp>
#include <redozuzo/commands/Blob.hpp>

#include <cstdio>
#include <string_view>

namespace blob = Zarn::BLOB;

static bool Step(const char* name, blob::Result result)
{
    if (result == blob::Success)
        std::printf("%-9s ok\n", name);
    else
        std::printf("%-9s failed (%u)\n", name, result);
    return result == blob::Success;
}

int main()
{
    const PELL::Initializer initializer;
    PELL::Channel channel(PELL_Purpose_General);

    constexpr std::string_view text = "Hello from the host";
    vqstl::vector<unsigned char> data;
    if (!Step("create", blob::Create(&channel, "volatile", "greeting", nullptr, nullptr)) ||
        !Step("write", blob::Write(&channel, "volatile", "greeting", text.data(), text.size(), nullptr, nullptr)) ||
        !Step("read", blob::Read(&channel, "volatile", "greeting", data, nullptr, nullptr)) ||
        !Step("delete", blob::Delete(&channel, "volatile", "greeting", nullptr)))
        return 1;

    const std::string_view fetched(reinterpret_cast<const char*>(data.data()), data.size());
    std::printf("fetched   \"%.*s\"\n", static_cast<int>(fetched.size()), fetched.data());
    return fetched == text ? 0 : 1;
}
