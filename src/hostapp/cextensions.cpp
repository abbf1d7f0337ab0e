#include <redozuzo/hostapp/cextensions.h>

#include "foundation/Text.h"
#include "vnic/ShortKey.h"

#include <redozuzo/hostapp/Accounts.hpp>
#include <redozuzo/hostapp/GeneralUtil.hpp>
#include <redozuzo/vnic/Constants.hpp>
#include <redozuzo/vnic/TokenStore.hpp>
#include <redozuzo/vnic/VNIC.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

using Zarn::VNIC::AppIdComparisonInfo;

constexpr HOSTAPP_ENTRY ScriptingTool{"ZarnRest", "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d"};

// The results that are no return codes.
constexpr int KeyNotFound = 1;
constexpr int NoMemoryForRows = 2;
constexpr int LoginThrew = 1;
constexpr int AccountInactive = 2;

/// Puts the scripting tool's own value in place of an argument that begins like the marker.
struct Self {
    std::size_t compared; ///< how many characters of the marker count

    const char* Id(const char* given) const { return Matches(given) ? HOSTAPP_ID : given; }
    const char* Name(const char* given) const { return Matches(given) ? HOSTAPP_NAME : given; }
    const char* Salt(const char* given) const { return Matches(given) ? SALT : given; }

    bool Matches(const char* given) const { return given != nullptr && std::strncmp(given, self_var, compared) == 0; }
};

constexpr Self self{4};

char* NewText(const vqstl::CStrA& text)
{
    char* const copy = new char[text.size() + 1];
    std::copy_n(text.c_str(), text.size() + 1, copy);
    return copy;
}

void DeleteTexts(char** texts, std::int32_t count)
{
    for (std::int32_t i = 0; texts != nullptr && i < count; ++i)
        delete[] texts[i];
    delete[] texts;
}

/// The outputs are null on entry, and again when memory runs out.
int HandOut(const std::vector<AppIdComparisonInfo>& rows, char**& ids, char**& names, bool*& inTPM, bool*& inZarn)
try {
    ids = new char*[rows.size()]();
    names = new char*[rows.size()]();
    inTPM = new bool[rows.size()];
    inZarn = new bool[rows.size()];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ids[i] = NewText(rows[i].hostAppId);
        names[i] = NewText(rows[i].hostAppName);
        inTPM[i] = rows[i].presentInTPM;
        inZarn[i] = rows[i].presentInZarn;
    }
    return VQSRV_RC_Success;
} catch (const std::bad_alloc&) {
    FreeCompareAppIds(std::exchange(ids, nullptr), std::exchange(names, nullptr), std::exchange(inTPM, nullptr),
                      std::exchange(inZarn, nullptr), static_cast<std::int32_t>(rows.size()));
    return NoMemoryForRows;
}

/// Both texts or neither: a token without its location is a session that the caller cannot end.
void HandOut(const redfish::Client& client, char*& token, char*& location)
{
    token = static_cast<char*>(std::calloc(client.sessionAuthToken.size() + 1, 1));
    location = static_cast<char*>(std::calloc(client.sessionLocation.size() + 1, 1));
    if (token != nullptr && location != nullptr) {
        std::copy(client.sessionAuthToken.begin(), client.sessionAuthToken.end(), token);
        std::copy(client.sessionLocation.begin(), client.sessionLocation.end(), location);
    }
}

} // namespace

HOSTAPP_ENTRY hashTable[4] = {
    ScriptingTool,
    {"Qelbo", "5b1f07c3-2d8e-4a96-b7e0-3fa188b03a52"},
    {"Ostrel Update Manager", "5b1f07c3-2d8e-4a96-b7e0-3fa1e5d6197b"},
    {"Integrated Ostrel Update Tools", "5b1f07c3-2d8e-4a96-b7e0-3fa10c4f63e1"},
};

const char* HOSTAPP_NAME = ScriptingTool.name;
const char* HOSTAPP_ID = ScriptingTool.id;
const char* self_var = "self_register";
const char* SALT = nullptr;

int printDebug(char* text)
{
    return std::puts(text);
}

int ExpandAppid(const char* shortKey, const char** hostAppId)
{
    const std::string_view key = std::string_view(text::OrEmpty(shortKey)).substr(0, Zarn::VNIC::ShortKeyLength);
    for (const HOSTAPP_ENTRY& entry : hashTable) {
        if (key == Zarn::VNIC::ShortKeyOf(entry.id)) {
            *hostAppId = entry.id;
            return VQSRV_RC_Success;
        }
    }
    *hostAppId = nullptr;
    return KeyNotFound;
}

VQSRV_RC ReadyToUse()
{
    return Zarn::VNIC::ReadyToUse();
}

VQSRV_RC DetectZARN(const char* hostAppId, uint32_t* type, uint32_t* securityState)
{
    // Where detection leaves its outputs alone, the caller's values come back.
    auto detected = static_cast<Zarn::UTIL::ZARN_TYPE>(*type);
    auto state = static_cast<OXBY::CMD::GetStatus::SecurityState>(*securityState);
    const VQSRV_RC rc = Zarn::UTIL::DetectZARN(self.Id(hostAppId), detected, state);
    *type = detected;
    *securityState = static_cast<uint32_t>(state);
    return rc;
}

VQSRV_RC GenerateAppToken(const char* hostAppId, const char* hostAppName, const char* salt, const char* userName,
                          const char* password)
{
    return Zarn::VNIC::GenerateAndSaveAppToken(self.Id(hostAppId), self.Name(hostAppName), self.Salt(salt), userName,
                                               password);
}

VQSRV_RC ReactivateAppToken(const char* hostAppId, const char* hostAppName, const char* salt, const char* userName,
                            const char* password)
{
    return Zarn::VNIC::ReactivateAppToken(self.Id(hostAppId), self.Name(hostAppName), self.Salt(salt), userName,
                                          password);
}

VQSRV_RC AppIdExistsinTPM(const char* hostAppId, bool* exists)
{
    return Zarn::VNIC::AppIdExistsInTPM(self.Id(hostAppId), *exists);
}

VQSRV_RC DeleteAppToken(const char* hostAppId, const char* hostAppName, const char* salt)
{
    return Zarn::VNIC::RemoveAppToken(self.Id(hostAppId), self.Name(hostAppName), self.Salt(salt));
}

VQSRV_RC DeleteAppTokenUsingCreds(const char* hostAppId, const char* userName, const char* password)
{
    return Zarn::VNIC::RemoveAppTokenWithCreds(self.Id(hostAppId), userName, password);
}

int CompareAppIds(const char* hostAppId, const char* hostAppName, const char* salt, char*** ids, char*** names,
                  uint32_t* count, bool** inTPM, bool** inZarn)
{
    if (ids == nullptr || names == nullptr || count == nullptr || inTPM == nullptr || inZarn == nullptr)
        return VQSRV_RC_InvalidParameter;
    *count = 0;
    *ids = *names = nullptr;
    *inTPM = *inZarn = nullptr;

    const Self whole{std::strlen(self_var)};
    std::vector<AppIdComparisonInfo> rows;
    const VQSRV_RC rc = Zarn::VNIC::CompareAppIds(whole.Id(hostAppId), whole.Name(hostAppName), whole.Salt(salt), rows);
    if (rc != VQSRV_RC_Success || rows.empty())
        return rc;
    *count = static_cast<uint32_t>(rows.size());
    return HandOut(rows, *ids, *names, *inTPM, *inZarn);
}

void FreeCompareAppIds(char** ids, char** names, bool* inTPM, bool* inZarn, int32_t count)
{
    DeleteTexts(ids, count);
    DeleteTexts(names, count);
    delete[] inTPM;
    delete[] inZarn;
}

int GetSessionID(const char* hostAppId, const char* hostAppName, const char* salt, char** sessionToken,
                 char** sessionLocation)
try {
    redfish::Client client(Zarn::VNIC::VNIC_SERVER.c_str());
    const VQSRV_RC rc = client.Login(redfish::AppId(self.Id(hostAppId)), self.Name(hostAppName), self.Salt(salt));
    if (rc == VQSRV_RC_InactiveAppAccount)
        return AccountInactive;

    client.ownsSession = false;
    HandOut(client, *sessionToken, *sessionLocation);
    return VQSRV_RC_Success;
} catch (...) {
    return LoginThrew;
}
