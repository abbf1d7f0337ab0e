#include "support/Test.h"

#include <redozuzo/redfish/URL.hpp>

using vqsrv::URL;

namespace {

std::string Fields(const URL& url)
{
    return vqstl::WUFormatA("%s|%s|%s|%s|%d|%s|%s|%s", url.scheme.c_str(), url.user.c_str(), url.password.c_str(),
                            url.host.c_str(), url.port, url.path.c_str(), url.query.c_str(), url.fragment.c_str())
        .c_str();
}

TEST(Url, IsTakenApartAndPutTogether)
{
    const struct {
        const char* text;
        const char* fields;
        const char* requestPath;
        const char* rewritten = text;
    } cases[] = {
        {"https://me:p:w@Box:8443/redfish/v1?a=/b?#c?#", "https|me|p:w|Box|8443|/redfish/v1|?a=/b?|#c?#",
         "/redfish/v1?a=/b?"},
        {"https://me@box/", "https|me||box|0|/||", "/"},
        {"https://box", "https|||box|0|||", "/"},
        {"https://box?q", "https|||box|0||?q|", "/?q"},
        {"https://box/me@there:1", "https|||box|0|/me@there:1||", "/me@there:1"},
        {"//box:65535#f", "|||box|65535|||#f", "/"},
        {"file:///a", "file||||0|/a||", "/a"},
        {"/a:b", "||||0|/a:b||", "/a:b"},
        {"box:8080/a", "|||box|8080|/a||", "/a", "//box:8080/a"},
        {"me@box", "|||me@box|0|||", "/", "//me@box"},
        {"x:y", "x|||y|0|||", "/", "x://y"},
        {"a:", "a||||0|||", "/", ""},
        {"https://?q", "https||||0||?q|", "/?q", ""},
        {nullptr, "||||0|||", "/", ""},
    };
    URL url;
    for (const auto& [text, fields, requestPath, rewritten] : cases) {
        EXPECT_TRUE(url.Parse(text)) << fields;
        EXPECT_EQ(Fields(url), fields);
        EXPECT_EQ(url.GetRequestPath(), requestPath);
        EXPECT_EQ(url.ToString(), rewritten);
    }
}

TEST(Url, KeepsWhatCameBeforeAFault)
{
    const std::pair<const char*, const char*> cases[] = {
        {":80", "||||0|||"},
        {"//a:", "|||a|0|||"},
        {"//a:/b", "|||a|0|||"},
        {"//a:-1", "|||a|0|||"},
        {"a:0", "|||a|0|||"},
        {"a:80x/", "|||a|0|||"},
        {"a:65536/b", "|||a|65536|||"},
        {"a:4294967739", "|||a|2147483647|||"}, // 2^32 + 443
        {"https://[fe80::1]:443/", "https|||[fe80|0|||"},
    };
    for (const auto& [text, fields] : cases) {
        URL url;
        url.Parse("s://u:p@h:1/p?q#f");
        EXPECT_FALSE(url.Parse(text)) << text;
        EXPECT_EQ(Fields(url), fields);
    }
}

TEST(Url, MarksAQueryAndFragmentThatWereSetByHand)
{
    const URL url{"", "", "", "box", 0, "/a", "q", "f"};
    EXPECT_EQ(url.GetRequestPath(), "/a?q");
    EXPECT_EQ(url.ToString(), "//box/a?q#f");
}

TEST(Url, EncodesAndDecodes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Az09-_.~\"\x7F", "Az09-_.~\"\x7F"},
        {"a b/", "a%20b%2F"},
        {"\xC3\x01", "%C3%01"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(URL::Encode(plain), encoded);
        EXPECT_EQ(URL::Decode(encoded), plain);
        EXPECT_EQ(URL::NeedsEncoding(plain), std::string_view(plain) != encoded) << plain;
    }
    EXPECT_EQ(URL::Decode("%2f%2541%zz+%4"), "/%41%zz+%4");
}

TEST(Url, TellsAddressesFromNames)
{
    const std::tuple<const char*, bool, bool> cases[] = {
        {"10.0.0.1", true, false}, {"1.2", true, false},  {"fe80::A%1", false, true}, {"[::1]", false, true},
        {"a.b", false, false},     {"123", false, false}, {"box:1", false, false},    {"", false, false},
    };
    for (const auto& [host, v4, v6] : cases) {
        EXPECT_EQ(vqsrv::IsNumericIPv4Address(host), v4) << host;
        EXPECT_EQ(vqsrv::IsNumericIPv6Address(host), v6) << host;
        EXPECT_EQ(vqsrv::IsNumericIPAddress(host), v4 || v6) << host;
    }
}

} // namespace
