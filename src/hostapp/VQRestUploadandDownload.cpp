#include "hostapp/VQRestUploadandDownload.h"

#include "foundation/Text.h"

#include <redozuzo/commands/Flash.hpp>
#include <redozuzo/commands/Reset.hpp>
#include <redozuzo/commands/Status.hpp>
#include <redozuzo/hostapp/Components.h>

int VQRestUploadandDownload::upload(const char* signatureFile, const char* componentFile, const char* componentName,
                                    std::uint32_t dispatchFlags)
{
    if (text::IsNullOrEmpty(componentFile) || Zarn::GetGeneration(channel) < OXBY::CMD::Flash::FirstGeneration)
        return COMPONENT_Refused;

    Zarn::SecureFlash::ImageFile image;
    if (!(text::IsNullOrEmpty(signatureFile) ? image.Load(componentFile) : image.Load(signatureFile, componentFile)))
        return COMPONENT_Refused;

    if (dispatchFlags != 0)
        SetDispatchFlags(dispatchFlags);
    SetComponentFileName(componentName);
    if (!FlashImage(image))
        return COMPONENT_Failed;

    // The firmware is written, however long the processor takes to come back.
    if ((image.GetFlagBits() & Zarn::SecureFlash::Image::RebootsProcessor) != 0)
        Zarn::WaitForRebootToComplete(channel, Zarn::RebootSeconds);
    return COMPONENT_Done;
}
