// Hashes and HMACs.
#pragma once

#include <redozuzo/foundation/crypto/Crypto.hpp>
#include <redozuzo/foundation/crypto/InPlace.hpp>

namespace vqsrv::crypto {

/// One hash or HMAC over data given in pieces: `digest->Update(...)`. Used by one thread at a time.
class REDOZUZO_API MsgDigest {
public:
    class ImplBase {
    public:
        virtual ~ImplBase() = default;

        /// In bytes; 0 for an unknown algorithm.
        virtual std::size_t GetDigestSize() const = 0;

        virtual void Update(const void* data, std::size_t length) = 0;

        /// Writes GetDigestSize() bytes and ends the computation. Gives BufferTooSmall, which may be retried, or
        /// GeneralFailure for an unknown algorithm, after a failed Update and once the computation has ended.
        virtual VQSRV_RC Finish(void* out, std::size_t outSize) = 0;
    };

    /// A key of at least one byte selects the HMAC form of the digest.
    explicit MsgDigest(Algorithm::DigestType type, const void* key = nullptr, std::size_t keyLength = 0);

    ImplBase* operator->() const { return m_impl.Get(); }

private:
    InPlace<ImplBase, 32> m_impl;
};

/// A MsgDigest in one call, with the results of Finish; GeneralFailure before Initialize. Safe from any thread.
REDOZUZO_API VQSRV_RC _CreateMsgDigest(Algorithm::DigestType type, const void* data, std::size_t length, void* out,
                                       std::size_t outSize, const void* key = nullptr, std::size_t keyLength = 0);

} // namespace vqsrv::crypto
