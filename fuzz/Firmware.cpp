// The input is a firmware package, and also a firmware version's text.

#include "Require.h"

#include <redozuzo/commands/SecureImage.hpp>
#include <redozuzo/hostapp/Components.h>

#include <algorithm>
#include <span>
#include <string>

namespace {

using Bytes = std::span<const std::uint8_t>;
using vqsrv::FwVersion;
using Zarn::SecureFlash::Image;

std::size_t WordAt(const std::uint8_t* bytes)
{
    return std::size_t{bytes[0]} | std::size_t{bytes[1]} << 8 | std::size_t{bytes[2]} << 16 |
           std::size_t{bytes[3]} << 24;
}

/// The parts follow one another and fill the input exactly.
void CheckLayout(const Image& image, Bytes input)
{
    const std::size_t targets = image.GetTargetCount();
    Require(image.GetHeader() == input.data() + image.GetSignatureSize());
    Require(image.GetTargets() == image.GetHeader() + 160 + 1024);
    Require(targets >= 1 && targets <= 256 && image.GetInstructions() == image.GetTargets() + 4 + 16 * targets);
    Require(image.GetPayloadBuffer() == image.GetInstructions() + 4 + WordAt(image.GetInstructions()));
    Require(image.GetPayloadSize() < input.size());
    Require(image.GetPayloadBuffer() + image.GetPayloadSize() == input.data() + input.size());
}

void ReadPackage(Bytes input)
{
    Image image;
    if (image.Parse(input.data(), input.size()))
        CheckLayout(image, input);
    else
        Require(image.GetHeader() == nullptr && image.GetImageSize() == 0);

    Require(image.GetName().size() <= 64 && image.GetVersionString().size() <= 32);
    image.GetVersion().ToString();
    for (int i = 0; const _GUID* const target = image.GetTarget(i); ++i)
        vqsrv::GUIDtoCStrA(*target);
}

/// The slow and obvious way to find the flag.
bool IsNewerForm(Bytes input)
{
    for (; input.size() >= 32; input = input.subspan(1)) {
        if (input[0] == 'V' && std::equal(input.begin(), input.begin() + 8, "VQIMAGE"))
            return (input[29] & 0x80) != 0;
    }
    return false;
}

void ReadVersion(const std::string& text)
{
    const FwVersion version(text.c_str());
    const vqstl::CStrA written = version.ToString();
    Require(!written.empty());
    FwVersion::Compare(version, FwVersion(written.c_str()));
    FwVersion().SetDate(text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, size);
    ReadPackage(input);
    Require(isFwpkg20(data, static_cast<int>(size)) == (IsNewerForm(input) ? 1 : 0));
    ReadVersion({input.begin(), input.end()});
    return 0;
}
