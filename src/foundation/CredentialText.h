// Owns a heap text, plain or scrambled, that is wiped when it is released.
//
//     const secret::CredentialText password(DecodeCredentialData(credentials.pszPassword));
#pragma once

#include "foundation/Owned.h"

#include <redozuzo/foundation/Obscure.h>

namespace secret {

using CredentialText = owned::Ptr<char, FreeCredentialDataBuffer>;

} // namespace secret
