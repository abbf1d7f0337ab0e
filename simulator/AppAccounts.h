#pragma once

#include "simulator/RedfishService.h"
#include "simulator/Sessions.h"

#include <map>
#include <string>

namespace sim {

/// The Redfish collection of application accounts, and the login with their tokens. Any session may list them; a
/// user may create, recreate and delete them, and an application may delete its own. A test sets and reads the fields
/// while no call into the library is under way.
class AppAccounts {
public:
    static constexpr const char* Path = "/redfish/v1/AccountService/Oem/Vqs/AppAccounts/";

    struct Account {
        std::string hostAppId;
        std::string hostAppName;
        std::string token = RandomHex(32);
        bool active = true; ///< an inactive account cannot log in until it is recreated
    };

    AppAccounts(RedfishService& redfish, Sessions& sessions);

    /// The first account with exactly this id, or null.
    Account* Find(const std::string& hostAppId);

    /// By their Id in the collection.
    std::map<std::string, Account> accounts;

    /// Older firmware does not, and refuses a login that has the property "ComputedAT".
    bool knowsComputedTokens = true;

private:
    HttpReply List(const HttpCall& call) const;
    HttpReply Create(const HttpCall& call);
    HttpReply Recreate(const HttpCall& call);
    HttpReply Delete(const HttpCall& call);
    HttpReply LogIn(const HttpCall& call);

    /// The id of the application whose session makes the call; empty for a user's.
    std::string CallingApplication(const HttpCall& call) const;

    RedfishService& m_redfish;
    Sessions& m_sessions;
    int m_lastId = 100;
};

} // namespace sim
