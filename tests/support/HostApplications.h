// A server on which host applications can register: a TPM, the scripting tool's empty token file, and the Redfish
// service on the virtual NIC.
#pragma once

#include "simulator/HttpsServer.h"
#include "simulator/SoftwareTpm.h"
#include "support/Tokens.h"

namespace test {

class HostApplications : public tokens::TokenFileTest {
protected:
    static constexpr const char* Id = tokens::Id;
    static constexpr const char* Name = "ZarnRest";
    static constexpr const char* Salt = "pinch-of-secret:with a colon";
    static constexpr const char* Token = "000102030405060708090a0b0c0d0e0f";
    static constexpr const char* User = sim::Sessions::User;
    static constexpr const char* Password = sim::Sessions::Password;

    HostApplications() { server.BecomeDefaultService(); }

    /// Puts both sides into the state that a registration leaves, with the token Token and the account Id "7".
    sim::AppAccounts::Account& Enrol(const char* name = Name)
    {
        EXPECT_EQ(Zarn::VNIC::SaveAppToken(Id, Token, Salt), VQSRV_RC_Success);
        return accounts["7"] = {Id, name, Token};
    }

    /// Empty when there is none.
    static std::string StoredToken(const char* salt = Salt)
    {
        vqstl::CStrA token;
        Zarn::VNIC::RetrieveAppToken(Id, salt, token);
        return std::string(token.view());
    }

    /// Has the service give this reply in place of its own.
    static void Answer(const char* method, const std::string& target, const sim::HttpReply& reply)
    {
        processor.redfish.Route(method, target, [reply](const sim::HttpCall&) { return reply; });
    }

    /// The requests since the last call.
    std::vector<sim::HttpCall> TakeRequests()
    {
        std::vector<sim::HttpCall> calls = processor.redfish.Received();
        calls.erase(calls.begin(), calls.begin() + std::exchange(m_taken, std::ssize(calls)));
        return calls;
    }

    sim::SoftwareTpm tpm;
    sim::HttpsServer server;
    std::map<std::string, sim::AppAccounts::Account>& accounts = processor.appAccounts.accounts;

private:
    std::ptrdiff_t m_taken = 0;
};

} // namespace test
