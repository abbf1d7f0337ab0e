// Credential texts, switches and the credentials file. The input is a text to decode and to encode, the contents of
// the file "f", and a command line with one argument on each line.

#include "Require.h"
#include "foundation/CredentialText.h"
#include "foundation/Wire.h"
#include "simulator/Machine.h"

#include <redozuzo/foundation/Base64.h>
#include <redozuzo/foundation/LoadedCredentials.hpp>
#include <redozuzo/foundation/TextUtil.hpp>

#include <sstream>

namespace {

using secret::CredentialText;
using RecordOwner = owned::Ptr<VQSRV_CREDENTIALS, FreeLoadedCredentials>;

void TryTexts(const std::string& input)
{
    std::size_t size = 0;
    ufree(Base64Decode(input.data(), input.size(), &size));
    FreeCredentialDataBuffer(DecodeCredentialData(input.c_str()));
    Require(vqsrv::UTF8toCStrW(input.c_str()).size() <= input.size());

    const CredentialText scrambled(EncodeCredentialData(input.c_str()));
    const CredentialText plain(DecodeCredentialData(scrambled.get()));
    Require(text::OrEmpty(plain.get()) == text::UpToZero(input));
}

/// Whatever the record is, it can be loaded or refused; and what was saved can be read again.
void TryRecord(const VQSRV_CREDENTIALS& record)
{
    vqsrv::LoadedCredentials().Load(record);

    VQSRV_CREDENTIALS read;
    const RecordOwner owner(&read);
    if (SaveCredentialsToFile(&record, "saved") == VQSRV_RC_Success) {
        Require(LoadCredentialsFromFile(&read, "saved") == VQSRV_RC_Success);
        Require(read.CredentialType == PELL_CredentialType_ObscuredUserAndPassword);
    }
}

void TryFile(const std::string& input)
{
    sim::TheMachine().disk.Write("/f", input);
    VQSRV_CREDENTIALS record;
    const RecordOwner owner(&record);
    if (LoadCredentialsFromFile(&record, "f") == VQSRV_RC_Success)
        TryRecord(record);
}

void TrySwitches(std::string input)
{
    // The switches open the paths they are given, and none may lead off the machine's disk.
    std::ranges::replace(input, '/', '+');
    std::istringstream lines(input);
    std::vector<std::string> words;
    for (std::string word; std::getline(lines, word);)
        words.push_back(word);
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    // The program's name is of no interest to the parser, so it supplies the flags.
    const std::uint32_t flags = words.empty() ? 0 : wire::View(wire::AsBytes(words[0]))[wire::U16{0}];
    int argc = static_cast<int>(words.size());
    char** argv = arguments.data();
    VQSRV_CREDENTIALS record;
    const RecordOwner owner(&record);
    if (ParseCredentialsOnCmdLine(&record, &argc, &argv, flags) != VQSRV_RC_Success) {
        Require(argv == arguments.data());
        return;
    }
    Require(argv[argc] == nullptr);
    ufree(argv);
    TryRecord(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // libFuzzer's own paths are relative to the directory in which it was started.
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(sim::TheMachine().disk.Root());

    const std::string input(wire::AsText({data, size}));
    TryTexts(input);
    TryFile(input);
    TrySwitches(input);

    std::filesystem::current_path(start);
    return 0;
}
