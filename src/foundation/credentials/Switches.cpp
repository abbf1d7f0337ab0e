// Credentials from the command line.

#include "foundation/Owned.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/credentials/Record.h"

#include <redozuzo/foundation/Credentials.h>

#include <cstring>
#include <span>

namespace {

using record::CertificateText;

/// Applies switches to a record. Every step takes the switch's parameter, which is null where there is none.
class Parser {
public:
    explicit Parser(VQSRV_CREDENTIALS& credentials) : m_record(credentials) {}

    VQSRV_RC User(const char* name)
    {
        VQ_LOG(Info, "ParseCredentials: User name = %s\n", name);
        return SetLoginText(m_record.pszUserName, name);
    }

    VQSRV_RC Password(const char* password)
    {
        VQ_LOG(Info, "ParseCredentials: User password = (hidden)\n");
        return SetLoginText(m_record.pszPassword, password);
    }

    VQSRV_RC CertificateFile(const char* path)
    {
        VQ_LOG(Info, "ParseCredentials: Certificate file = %s\n", path);
        return SetCertificateText(CertificateText::CertificateFile, path);
    }

    VQSRV_RC KeyFile(const char* path)
    {
        VQ_LOG(Info, "ParseCredentials: Private Key file = %s\n", path);
        return SetCertificateText(CertificateText::PrivateKeyFile, path);
    }

    VQSRV_RC PfxFile(const char* path)
    {
        VQ_LOG(Info, "ParseCredentials: PFX file = %s\n", path);
        return SetCertificateText(CertificateText::PfxFile, path);
    }

    VQSRV_RC CertificateName(const char* name)
    {
        VQ_LOG(Info, "ParseCredentials: Named certificate = %s\n", name);
        return SetCertificateText(CertificateText::Name, name);
    }

    VQSRV_RC KeyPassword(const char* password)
    {
        VQ_LOG(Info, "ParseCredentials: Key password = (hidden)\n");
        const VQSRV_RC result = SetCertificateText(CertificateText::KeyPassword, password);
        if (result == VQSRV_RC_Success)
            m_record.bKeyPasswordEncoded = m_encoded ? 1 : 0;
        return result;
    }

    VQSRV_RC SmartCard(const char* /*none*/)
    {
        VQ_LOG(Info, "ParseCredentials: Use Smart Card\n");
        return Claim(PELL_CredentialType_SmartCard) ? VQSRV_RC_Success : Conflict();
    }

    VQSRV_RC Token(const char* token)
    {
        VQ_LOG(Info, "ParseCredentials: Token = (hidden)\n");
        if (!Claim(PELL_CredentialType_SessionToken))
            return Conflict();
        const std::string_view value = token;
        if (value.size() > VQSRV_MaxTokenLength) {
            VQ_LOG(Error, "ParseCredentials: Token is too large\n");
            return VQSRV_RC_InvalidParameter;
        }
        std::fill(std::copy(value.begin(), value.end(), m_record.szToken), std::end(m_record.szToken), '\0');
        m_record.cchToken = static_cast<std::uint32_t>(value.size());
        return VQSRV_RC_Success;
    }

    VQSRV_RC File(const char* path)
    {
        VQ_LOG(Info, "ParseCredentials: Credential file = %s\n", path);
        const VQSRV_RC result = LoadCredentialsFromFile(&m_record, path);
        if (result != VQSRV_RC_Success)
            VQ_LOG(Error, "ParseCredentials: Failed to load credentials\n");
        return result;
    }

    VQSRV_RC Format(const char* format)
    {
        VQ_LOG(Info, "ParseCredentials: Credential format = %s\n", format);
        if (text::EqualsNoCase(format, "plain"))
            return m_encoded ? VQSRV_RC_ConflictingOptions : VQSRV_RC_Success;
        if (!text::EqualsNoCase(format, "encoded")) {
            VQ_LOG(Error, "ParseCredentials: Invalid credential format: %s\n", format);
            return VQSRV_RC_InvalidParameter;
        }
        m_encoded = true;
        if (m_record.CredentialType == PELL_CredentialType_UserAndPassword)
            m_record.CredentialType = PELL_CredentialType_ObscuredUserAndPassword;
        else if (m_record.CredentialType == PELL_CredentialType_Certificate)
            m_record.bKeyPasswordEncoded = 1;
        return VQSRV_RC_Success;
    }

    VQSRV_RC Encoded(const char* /*none*/) { return Format("encoded"); }

    VQSRV_RC NoSecurity(const char* /*none*/)
    {
        VQ_LOG(Info, "ParseCredentials: Credentials disabled\n");
        if (m_record.CredentialType != PELL_CredentialType_Default)
            return Conflict();
        m_record.CredentialType = PELL_CredentialType_None;
        return VQSRV_RC_Success;
    }

private:
    static VQSRV_RC Conflict()
    {
        VQ_LOG(Error, "ParseCredentials: Conflicting credential types\n");
        return VQSRV_RC_ConflictingOptions;
    }

    /// Gives the record its type; false when it already has another.
    bool Claim(std::uint32_t type)
    {
        if (m_record.CredentialType == PELL_CredentialType_Default)
            m_record.CredentialType = type;
        return m_record.CredentialType == type;
    }

    VQSRV_RC SetLoginText(const char*& member, const char* value)
    {
        if (!record::IsUserAndPassword(m_record.CredentialType) &&
            !Claim(m_encoded ? PELL_CredentialType_ObscuredUserAndPassword : PELL_CredentialType_UserAndPassword))
            return Conflict();
        record::SetText(member, value);
        return VQSRV_RC_Success;
    }

    VQSRV_RC SetCertificateText(CertificateText which, const char* value)
    {
        if (!Claim(PELL_CredentialType_Certificate))
            return Conflict();
        record::SetText(m_record, which, value);
        return VQSRV_RC_Success;
    }

    VQSRV_CREDENTIALS& m_record;
    bool m_encoded = false;
};

enum class Parameter { None, Visible, Secret };

struct Switch {
    struct Name {
        std::string_view text;
        std::uint32_t ignoredBy = 0;
    };

    VQSRV_RC (Parser::*apply)(const char*);
    Parameter parameter;
    Name names[4];
};

// clang-format off
constexpr Switch Switches[] = {
    {&Parser::User, Parameter::Secret,
     {{"U", VQSRV_IgnoreSwitch_UAndP}, {"USER", VQSRV_IgnoreSwitch_User}, {"ZARNUSER"}, {"BMCUSER"}}},
    {&Parser::Password, Parameter::Secret,
     {{"P", VQSRV_IgnoreSwitch_UAndP}, {"PW", VQSRV_IgnoreSwitch_Pw}, {"ZARNPW"}, {"BMCPW"}}},
    {&Parser::CertificateFile, Parameter::Visible,
     {{"CERT", VQSRV_IgnoreSwitch_Cert}, {"CERTFILE", VQSRV_IgnoreSwitch_Cert}, {"ZARNCERT"}, {"BMCCERT"}}},
    {&Parser::KeyFile,         Parameter::Visible, {{"KEY", VQSRV_IgnoreSwitch_Key}, {"ZARNKEY"}, {"BMCKEY"}}},
    {&Parser::PfxFile,         Parameter::Visible, {{"PFX", VQSRV_IgnoreSwitch_Pfx}, {"ZARNPFX"}, {"BMCPFX"}}},
    {&Parser::CertificateName, Parameter::Visible, {{"NC", VQSRV_IgnoreSwitch_Nc}, {"NAMEDCERT"}}},
    {&Parser::KeyPassword,     Parameter::Secret,  {{"KP", VQSRV_IgnoreSwitch_Kp}, {"ZARNKP"}, {"BMCKP"}}},
    {&Parser::SmartCard,       Parameter::None,    {{"CAC", VQSRV_IgnoreSwitch_Cac}, {"SMARTCARD"}}},
    {&Parser::Token,           Parameter::Secret,  {{"ST", VQSRV_IgnoreSwitch_St}, {"AUTHTOKEN"}, {"SESSIONTOKEN"}}},
    {&Parser::File,            Parameter::Visible, {{"C", VQSRV_IgnoreSwitch_C}, {"CREDFILE"}, {"ZARNCRED"}, {"BMCCRED"}}},
    {&Parser::Format,          Parameter::Visible, {{"CREDFMT"}, {"ZARNCREDFMT"}, {"BMCCREDFMT"}}},
    {&Parser::Encoded,         Parameter::None,    {{"ENC", VQSRV_IgnoreSwitch_Enc}}},
    {&Parser::NoSecurity,      Parameter::None,    {{"NOSEC", VQSRV_IgnoreSwitch_NoSec}}},
};
// clang-format on

/// What follows the dashes; empty for an argument that is not to be taken as a switch.
std::string_view SwitchName(std::string_view argument, std::uint32_t flags)
{
    if (argument.starts_with("--"))
        return argument.substr(2);
    if (argument.starts_with('-') && (flags & VQSRV_IgnoreSwitch_SingleDash) == 0)
        return argument.substr(1);
    return {};
}

const Switch* FindSwitch(std::string_view argument, std::uint32_t flags)
{
    const std::string_view wanted = SwitchName(argument, flags);
    if (wanted.empty())
        return nullptr;
    for (const Switch& candidate : Switches) {
        for (const Switch::Name& name : candidate.names) {
            if (text::EqualsNoCase(name.text, wanted) && (flags & name.ignoredBy) == 0)
                return &candidate;
        }
    }
    return nullptr;
}

/// A secret leaves the process list whether or not its switch is accepted.
VQSRV_RC Apply(Parser& parser, const Switch& found, char* parameter)
{
    const owned::AtExit hide([&] {
        if (found.parameter == Parameter::Secret)
            std::fill_n(parameter, std::strlen(text::OrEmpty(parameter)), 'X');
    });
    return (parser.*found.apply)(parameter);
}

/// Applies the switches, and lists the program's name and all other arguments in `kept`.
VQSRV_RC TakeSwitches(Parser parser, std::span<char*> arguments, std::uint32_t flags, char** kept, int& keptCount)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const Switch* const found = i == 0 ? nullptr : FindSwitch(arguments[i], flags);
        if (found == nullptr) {
            kept[keptCount++] = arguments[i];
            continue;
        }
        const bool takesParameter = found->parameter != Parameter::None;
        if (takesParameter && i + 1 == arguments.size()) {
            VQ_LOG(Error, "ParseCredentials: Missing parameter after %s switch\n", arguments[i]);
            return VQSRV_RC_MissingParameter;
        }
        const VQSRV_RC result = Apply(parser, *found, takesParameter ? arguments[++i] : nullptr);
        if (result != VQSRV_RC_Success)
            return result;
    }
    return VQSRV_RC_Success;
}

VQSRV_RC CheckCertificateSources(const VQSRV_CREDENTIALS& credentials)
{
    if (credentials.CredentialType != PELL_CredentialType_Certificate)
        return VQSRV_RC_Success;

    const bool name = credentials.pszCertificateName != nullptr;
    const bool pfx = credentials.pszPfxFile != nullptr;
    const bool certificate = credentials.pszCertificateFile != nullptr;
    const bool key = credentials.pszPrivateKeyFile != nullptr;
    if ((pfx && name) || ((pfx || name) && (certificate || key))) {
        VQ_LOG(Error, "ParseCredentials: Conflicting certificate options\n");
        return VQSRV_RC_ConflictingOptions;
    }
    if (certificate && !key) {
        VQ_LOG(Error, "ParseCredentials: Private key is required for certificate\n");
        return VQSRV_RC_ConflictingOptions;
    }
    return VQSRV_RC_Success;
}

} // namespace

VQSRV_RC ParseCredentialsOnCmdLine(VQSRV_CREDENTIALS* credentials, int* argc, char*** argv, uint32_t flags)
{
    if (credentials == nullptr)
        return VQSRV_RC_InvalidParameter;
    *credentials = {};
    if (argc == nullptr || *argc < 0 || argv == nullptr || *argv == nullptr)
        return VQSRV_RC_InvalidParameter;

    const std::span arguments(*argv, static_cast<std::size_t>(*argc));
    owned::Heap<char*> kept(static_cast<char**>(ucalloc(arguments.size() + 1, sizeof(char*))));
    int keptCount = 0;
    VQSRV_RC result = TakeSwitches(Parser(*credentials), arguments, flags, kept.get(), keptCount);
    if (result == VQSRV_RC_Success)
        result = CheckCertificateSources(*credentials);
    if (result == VQSRV_RC_Success) {
        *argc = keptCount;
        *argv = kept.release();
    }
    return result;
}
