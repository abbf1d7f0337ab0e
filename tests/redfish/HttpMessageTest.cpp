#include "support/Test.h"

#include <redozuzo/foundation/JSON.hpp>
#include <redozuzo/redfish/HttpMessage.hpp>

using vqsrv::HttpHeaders;

namespace {

vqstl::CStrA Lines(const HttpHeaders& headers)
{
    vqstl::CStrA text;
    headers.GetHeaderLines(text);
    EXPECT_EQ(text.size(), headers.GetHeaderLinesLength());
    return text;
}

redfish::Response ResponseOf(std::string_view type, std::string_view body)
{
    redfish::Response response;
    response.headers.append("content-type", type);
    response.body = vqstl::CStrA(body);
    return response;
}

TEST(HttpHeaders, AreReplacedInPlaceUnlessTheyMayRepeat)
{
    HttpHeaders headers;
    EXPECT_EQ(Lines(headers), "");

    headers.append("  Content-Type", " \told");
    headers.AddHeader("Accept", "  first", false);
    headers.AddHeader("ACCEPT", "second", false);
    headers.AddHeader("content-type", "  \tnew", true);
    headers.AddHeader("Via", "1", true);
    headers.AddHeader("VIA", "2", true);
    headers.AddHeader("Via", "3", false);
    EXPECT_EQ(Lines(headers), "Content-Type: \tnew\r\nAccept: first\r\nVia: 1\r\nVIA: 2\r\n");

    EXPECT_EQ(headers.GetHeader("via"), "1");
    EXPECT_EQ(headers.GetHeader("Vi"), "");
    EXPECT_EQ(headers.find_next(headers.begin() + 3, "via"), &headers[3]);
    EXPECT_EQ(headers.find_next(headers.begin() + 2, "Accept"), headers.end());
}

TEST(HttpHeaders, CanBeMergedOntoThemselves)
{
    HttpHeaders headers;
    for (const char* name : {"Cookie", "Set-Cookie", "Connection", "Server-Timing", "Via"})
        headers.append(name, "x");
    const vqstl::CStrA repeatable = Lines(headers);
    headers.append("Host", "box");

    headers.MergeHeaders(headers);
    EXPECT_EQ(Lines(headers), repeatable + "Host: box\r\n" + repeatable);
}

TEST(Response, IsJsonByItsMediaType)
{
    const std::pair<const char*, bool> cases[] = {
        {"application/json", true},   {"APPLICATION/JSON", true},   {"application/json \t; charset=utf-8", true},
        {"application/json ", false}, {"application/jsonp", false}, {"", false},
    };
    for (const auto& [type, isJson] : cases) {
        vqsrv::JSDocument document;
        EXPECT_EQ(ResponseOf(type, "{}").GetJSON(document), isJson) << type;
        EXPECT_EQ(document.IsObject(), isJson) << type;
    }
}

TEST(Response, ParsesLenientJsonOfAnyDepth)
{
    const std::string opening(1 << 20, '[');
    const std::pair<std::string, bool> cases[] = {
        {"/* a */ {\"a\": [1, 2,], // b\n}", true},
        {std::string("{}\0junk", 7), true},
        {"{} junk", false},
        {"null", false},
        {"", false},
        {opening, false},
        {opening + std::string(opening.size(), ']'), true},
    };
    for (const auto& [body, parses] : cases) {
        vqsrv::JSDocument document;
        EXPECT_EQ(ResponseOf("application/json", body).GetJSON(document), parses) << body.substr(0, 40);
    }
}

} // namespace
