// The credentials file: comments, and lines of the form "name=value".

#include "foundation/CredentialText.h"
#include "foundation/Owned.h"
#include "foundation/Secret.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "foundation/credentials/Record.h"

#include <redozuzo/foundation/Credentials.h>
#include <redozuzo/foundation/FileIo.hpp>

#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void ApplyFormat(VQSRV_CREDENTIALS& credentials, std::string_view format)
{
    if (text::EqualsNoCase(format, "plain"))
        credentials.CredentialType = PELL_CredentialType_UserAndPassword;
    else if (text::EqualsNoCase(format, "encoded"))
        credentials.CredentialType = PELL_CredentialType_ObscuredUserAndPassword;
    else
        VQ_LOG(Error, "LoadCredentialsFromFile: Invalid credential format\n");
}

void ApplyLine(VQSRV_CREDENTIALS& credentials, char* line)
{
    char* name = nullptr;
    char* value = nullptr;
    if (!vqsrv::TextFileReader::Split(line, &name, &value, '=') || *name == '#' || *name == ';')
        return;

    if (text::EqualsNoCase(name, "credfmt"))
        ApplyFormat(credentials, value);
    else if (text::EqualsNoCase(name, "user"))
        record::SetText(credentials.pszUserName, value);
    else if (text::EqualsNoCase(name, "password"))
        record::SetText(credentials.pszPassword, value);
    else
        VQ_LOG(Error, "LoadCredentialsFromFile: Invalid directive\n");
}

/// Whether the reader would get the same text back. A line break would cut it, and make a directive of the rest.
bool FitsOnALine(const secret::CredentialText& value)
{
    return text::TrimRight(text::OrEmpty(value.get())).find_first_of("\r\n") == std::string_view::npos;
}

secret::Chars Compose(const char* user, const char* password)
{
    secret::Chars contents;
    for (const std::string_view piece : {"# Management processor credentials\ncredfmt=encoded\nuser=",
                                         text::OrEmpty(user), "\npassword=", text::OrEmpty(password), "\n"})
        contents.insert(contents.end(), piece.begin(), piece.end());
    return contents;
}

/// Opens a file, empty and for its owner alone. One that cannot be made private keeps its contents.
owned::Descriptor CreatePrivate(const char* path)
{
    constexpr mode_t OwnerOnly = S_IRUSR | S_IWUSR;

    owned::Descriptor file(::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, OwnerOnly));
    struct stat status {};
    if (!file || ::fstat(file.Get(), &status) != 0)
        return owned::Descriptor();
    // The mode of a device or a pipe is not ours to change.
    if (S_ISREG(status.st_mode) && (::fchmod(file.Get(), OwnerOnly) != 0 || ::ftruncate(file.Get(), 0) != 0))
        return owned::Descriptor();
    return file;
}

VQSRV_RC Write(const char* path, const secret::Chars& contents)
{
    owned::Descriptor file = CreatePrivate(path);
    if (!file) {
        VQ_LOG(Error, "SaveCredentialsToFile: Can't create %s\n", path);
        return VQSRV_RC_GeneralFailure;
    }
    if (::write(file.Get(), contents.data(), contents.size()) != std::ssize(contents) || !file.Close()) {
        VQ_LOG(Error, "SaveCredentialsToFile: Can't write %s\n", path);
        return VQSRV_RC_GeneralFailure;
    }
    VQ_LOG(Info, "SaveCredentialsToFile: Saved to %s\n", path);
    return VQSRV_RC_Success;
}

} // namespace

VQSRV_RC LoadCredentialsFromFile(VQSRV_CREDENTIALS* credentials, const char* path)
{
    if (credentials == nullptr || path == nullptr)
        return VQSRV_RC_InvalidParameter;
    vqsrv::TextFileReader reader;
    if (!reader.Load(path)) {
        VQ_LOG(Error, "LoadCredentialsFromFile: Can't open %s\n", path);
        return VQSRV_RC_GeneralFailure;
    }

    FreeLoadedCredentials(credentials);
    credentials->CredentialType = PELL_CredentialType_UserAndPassword;
    owned::Ptr<VQSRV_CREDENTIALS, FreeLoadedCredentials> unfinished(credentials);
    while (char* const line = reader.ReadLine())
        ApplyLine(*credentials, line);
    if (credentials->pszUserName == nullptr || credentials->pszPassword == nullptr)
        return VQSRV_RC_InvalidData;
    std::ignore = unfinished.release();
    return VQSRV_RC_Success;
}

VQSRV_RC SaveCredentialsToFile(const VQSRV_CREDENTIALS* credentials, const char* path)
{
    if (credentials == nullptr || path == nullptr)
        return VQSRV_RC_InvalidParameter;
    if (!record::IsUserAndPassword(credentials->CredentialType)) {
        VQ_LOG(Error, "SaveCredentialsToFile: Unsupported credential type\n");
        return VQSRV_RC_InvalidData;
    }

    const secret::CredentialText user = record::Scrambled(*credentials, credentials->pszUserName);
    const secret::CredentialText password = record::Scrambled(*credentials, credentials->pszPassword);
    if (!FitsOnALine(user) || !FitsOnALine(password)) {
        VQ_LOG(Error, "SaveCredentialsToFile: Line break in a scrambled text\n");
        return VQSRV_RC_InvalidData;
    }
    return Write(path, Compose(user.get(), password.get()));
}
