#include "simulator/TokenFiles.h"

#include "simulator/Machine.h"

#include <map>

namespace sim {

std::string InstallTokenFile(std::string_view hostAppId)
{
    const std::map<std::string_view, std::string> applications{
        {"1c9d", "zarnrest"}, {"3a52", "qelbo"}, {"63e1", "wib"}};

    std::string path = "/opt/" + applications.at(hostAppId.substr(hostAppId.size() - 4)) + "/vital/AppToken.dat";
    TheMachine().disk.Write(path, "");
    return path;
}

} // namespace sim
