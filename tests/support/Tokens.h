// What the tests of the token store share. The images are laid out here, and the cipher texts come from the openssl
// command, so that nothing the library computes is compared with itself.
#pragma once

#include "simulator/Smbios.h"
#include "simulator/TokenFiles.h"
#include "support/Test.h"

#include <redozuzo/vnic/TokenStore.hpp>

#include <numeric>

namespace test::tokens {

inline constexpr const char* Id = "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d";
inline constexpr const char* Token = "0123456789abcdef0123456789ABCDEF";
inline constexpr const char* NewToken = "feedfacefeedfacefeedfacefeedface";
inline constexpr const char* Salt = "pinch of salt";

/// Token under Salt, in an Image on a server with the default UUID:
///     openssl enc -aes-256-cfb -iv a0a1..af -K <SHA-256 of 01 02..20, "33221100-5544-7766-8899-AABBCCDDEEFF", Salt>
inline const std::string Sealed =
    sim::ToText(FromHex("66dc91cdedb8e517afdbedf40ee6a791b1941f32d3be1da98982ab1ad63e0f24"));

inline const std::string FreeSlot(68, '\0');

/// Further ids that share the file of Id.
inline vqstl::CStrA OtherId(int number)
{
    return vqstl::CStrA::Format("%08x-0000-0000-0000-000000001c9d", static_cast<unsigned>(number));
}

inline std::string Slot(const vqstl::CStrA& id, const std::string& sealed = Sealed)
{
    return id.c_str() + sealed;
}

/// A token file with the IV a0..af and the key material 01..20, whose slots begin so.
inline std::string Image(std::string slots = "")
{
    std::string iv(16, '\0');
    std::string key(32, '\0');
    std::iota(iv.begin(), iv.end(), '\xA0');
    std::iota(key.begin(), key.end(), '\x01');
    slots.resize(680);
    return "VQS_VNIC_HDR01" + std::string(16, '\0') + iv + key + slots + "VQS_VNIC_TRL";
}

/// A server with the default UUID and no TPM, on which Id has an empty token file.
class TokenFileTest : public testing::Test {
protected:
    TokenFileTest()
    {
        sim::Smbios table;
        table.AddSystem();
        table.Install(disk);
    }

    std::string File() const { return disk.Read(m_path); }
    void SetFile(const std::string& contents) const { disk.Write(m_path, contents); }
    std::filesystem::path RealPath() const { return disk.Path(m_path); }

    static vqstl::CStrA Retrieved(const vqstl::CStrA& id, const char* salt = Salt)
    {
        vqstl::CStrA token = "left over";
        EXPECT_EQ(Zarn::VNIC::RetrieveAppToken(id, salt, token), VQSRV_RC_Success);
        return token;
    }

    static std::vector<vqstl::CStrA> Listed()
    {
        std::vector<vqstl::CStrA> ids;
        EXPECT_EQ(Zarn::VNIC::GetAppIdsInTPM(Id, ids), VQSRV_RC_Success);
        return ids;
    }

private:
    std::string m_path = sim::InstallTokenFile(Id);
};

} // namespace test::tokens
