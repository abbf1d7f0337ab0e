// AES-256 keys and ciphers. A key and its cipher are used by one thread at a time.
#pragma once

#include <redozuzo/foundation/crypto/Crypto.hpp>
#include <redozuzo/foundation/crypto/InPlace.hpp>

namespace vqsrv::crypto {

/// The bytes of one key, with its algorithm: `key->GenerateRandomKey()`. They are wiped with the object.
class REDOZUZO_API SymmetricKey {
public:
    static constexpr std::size_t MaxSize = 32;

    class ImplBase {
    public:
        virtual ~ImplBase() = default;

        /// A code whose key is longer than MaxSize gives NotSupported and changes nothing.
        virtual VQSRV_RC SetAlgorithm(Algorithm::SymmetricCipherType type) = 0;
        virtual Algorithm::SymmetricCipherType GetAlgorithm() const = 0;

        /// In bytes; 0 while the key has no algorithm.
        virtual std::size_t GetKeySize() const = 0;

        /// The result of GenerateRandomBytes, or InvalidOperation for a key without an algorithm.
        virtual VQSRV_RC GenerateRandomKey() = 0;

        /// Copy GetKeySize() bytes in or out.
        virtual void SetKeyBytes(const unsigned char* bytes) = 0;
        virtual VQSRV_RC ExportKey(void* buffer) const = 0;

        /// The key as the cipher needs it: MaxSize bytes, valid while the key lives.
        virtual const void* GetKeyObject() const = 0;

        /// NotSupported.
        virtual VQSRV_RC SetKeyObject(void* object) = 0;
    };

    /// Without `keyBytes` the key is all zeros. A code that SetAlgorithm refuses leaves the key without an
    /// algorithm, and no cipher accepts it.
    explicit SymmetricKey(Algorithm::SymmetricCipherType type = Algorithm::UnknownSymmetricCipher,
                          const unsigned char* keyBytes = nullptr);

    ImplBase* operator->() const { return m_impl.Get(); }

private:
    InPlace<ImplBase, 48> m_impl;
};

/// Encrypts and decrypts whole messages, in the mode that the key's algorithm names: `cipher->Encrypt(...)`.
class REDOZUZO_API SymmetricCipher {
public:
    /// In every operation `*outLength` gives the room at `out` and receives the number of bytes produced, and `out`
    /// may be `in`. Failures: InvalidOperation without a usable key, NotSupported for an operation of the other
    /// mode, BufferTooSmall, and GeneralFailure for everything else.
    class ImplBase {
    public:
        virtual ~ImplBase() = default;

        /// The key is not copied and must outlive its use; each operation takes the bytes that it then holds.
        virtual void SetKey(SymmetricKey* key) = 0;

        /// CBC with block padding. The IV has 16 bytes; the output needs room up to the next whole block.
        virtual VQSRV_RC Encrypt(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                 std::size_t* outLength, const unsigned char* iv, std::size_t ivLength) = 0;

        /// GCM. `aad` is not used: the tag covers the ciphertext alone.
        virtual VQSRV_RC EncryptAndCreateTag(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                             std::size_t* outLength, const unsigned char* iv, std::size_t ivLength,
                                             unsigned char* tag, std::size_t tagLength, const unsigned char* aad,
                                             std::size_t aadLength) = 0;

        /// CBC. The output needs room for `inLength` bytes.
        virtual VQSRV_RC Decrypt(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                 std::size_t* outLength, const unsigned char* iv, std::size_t ivLength) = 0;

        /// GCM. After IncorrectGCMTag the output holds unauthenticated bytes, which the caller must discard.
        virtual VQSRV_RC DecryptAndVerifyTag(const unsigned char* in, std::size_t inLength, unsigned char* out,
                                             std::size_t* outLength, const unsigned char* iv, std::size_t ivLength,
                                             const unsigned char* tag, std::size_t tagLength, const unsigned char* aad,
                                             std::size_t aadLength) = 0;
    };

    explicit SymmetricCipher(SymmetricKey* key = nullptr);

    ImplBase* operator->() const { return m_impl.Get(); }

private:
    InPlace<ImplBase, 72> m_impl;
};

} // namespace vqsrv::crypto
