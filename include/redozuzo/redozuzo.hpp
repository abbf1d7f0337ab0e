// The whole API of libredozuzo: the C functions and the C++ classes.
#pragma once

#include <redozuzo/foundation/FileIo.hpp>
#include <redozuzo/foundation/Guid.hpp>
#include <redozuzo/foundation/JSON.hpp>
#include <redozuzo/foundation/LoadedCredentials.hpp>
#include <redozuzo/foundation/Path.hpp>
#include <redozuzo/foundation/System.hpp>
#include <redozuzo/foundation/TextUtil.hpp>
#include <redozuzo/foundation/SMBIOS.hpp>
#include <redozuzo/foundation/crypto/Crypto.hpp>
#include <redozuzo/foundation/crypto/CryptoBuffer.hpp>
#include <redozuzo/foundation/crypto/ECDH.hpp>
#include <redozuzo/foundation/crypto/KeyDerivation.hpp>
#include <redozuzo/foundation/crypto/MsgDigest.hpp>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>
#include <redozuzo/foundation/crypto/Symmetric.hpp>
#include <redozuzo/foundation/vqstl/algorithm.hpp>
#include <redozuzo/foundation/vqstl/memblock.hpp>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/foundation/vqstl/vector.hpp>
#include <redozuzo/redozuzo.h>
#include <redozuzo/vnic/Constants.hpp>
#include <redozuzo/vnic/TPMLogger.hpp>
#include <redozuzo/vnic/TPMStringUtil.hpp>
#include <redozuzo/vnic/TokenStore.hpp>
#include <redozuzo/vnic/VNIC.hpp>
