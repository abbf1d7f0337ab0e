#include <redozuzo/hostapp/Components.h>

#include "commands/OwnChannel.h"
#include "commands/PackageHeader.h"
#include "hostapp/VQRestUploadandDownload.h"

#include <redozuzo/commands/Repository.hpp>

#include <cstring>

int isFwpkg20(const void* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        return 0;
    const wire::ByteSpan bytes = wire::AsBytes(buffer, static_cast<std::size_t>(length));
    const auto* const magic = static_cast<const std::uint8_t*>(
        ::memmem(bytes.data(), bytes.size(), PackageHeader::MagicText.data(), PackageHeader::MagicText.size()));
    if (magic == nullptr)
        return 0;

    const wire::View header(bytes.subspan(static_cast<std::size_t>(magic - bytes.data())));
    const bool newer = (header[PackageHeader::Flags] & Zarn::SecureFlash::Image::NewerForm) != 0;
    return header.Holds(PackageHeader::Flags) && newer ? 1 : 0;
}

int uploadComponent(const char* signatureFile, const char* componentFile, const char* componentName,
                    uint32_t dispatchFlags)
{
    if (text::IsNullOrEmpty(componentFile) || text::IsNullOrEmpty(componentName))
        return COMPONENT_MissingArgument;
    return Zarn::WithChannel(nullptr, [=](PELL::Channel& channel) {
        return VQRestUploadandDownload(&channel).upload(signatureFile, componentFile, componentName, dispatchFlags);
    });
}

int downloadComponent(const char* repositoryFile, const char* localFile)
{
    if (text::IsNullOrEmpty(repositoryFile) || text::IsNullOrEmpty(localFile))
        return COMPONENT_MissingArgument;
    return Zarn::GetFileFromRepo(nullptr, repositoryFile, localFile) == 0 ? COMPONENT_Done : COMPONENT_Failed;
}
