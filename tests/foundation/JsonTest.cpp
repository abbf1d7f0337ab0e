#include "foundation/JsonMembers.h"
#include "foundation/JsonReader.h"
#include "foundation/JsonWriter.h"
#include "support/HeapFaults.h"
#include "support/Test.h"

namespace {

using namespace std::string_view_literals;
using vqsrv::JSAllocator;
using vqsrv::JSDocument;

std::string Written(const std::vector<json::Field>& fields)
{
    const secret::Chars text = json::WriteObject(fields);
    return {text.begin(), text.end()};
}

TEST(JSAllocator, GivesNullForNothing)
{
    const test::Log log;
    EXPECT_EQ(JSAllocator::Malloc(0), nullptr);
    EXPECT_EQ(JSAllocator::Realloc(JSAllocator::Malloc(8), 8, 0), nullptr);
    EXPECT_THAT(log.Text(), HasSubstr("JSAllocator::Realloc() nullptr end\n"));
}

TEST(JSDocument, StartsNullAndIsItsOwnPool)
{
    JSDocument document;
    EXPECT_TRUE(document.IsNull() && !document.HasParseError());

    ASSERT_TRUE(json::Parse("[1, /* two */ 2.5e-3, // more\n]", document));
    EXPECT_EQ(document.Size(), 2U);
    EXPECT_DOUBLE_EQ(document[1].GetDouble(), 0.0025);
    EXPECT_EQ(&document.GetAllocator(), &document);
    EXPECT_EQ(document.GetAllocator().Capacity(), 0x10000U);
}

TEST(JSDocument, SurvivesHostileText)
{
    for (const std::string& text :
         std::vector<std::string>{"", "{\"a\":", std::string(1 << 20, '['), "0.00000000000000000001e-2147483639",
                                  "{\"a\": [-0.00000000000000000001E-2147483639]}"}) {
        JSDocument document;
        EXPECT_FALSE(json::Parse(text.c_str(), document));
    }
    JSDocument document;
    EXPECT_TRUE(json::Parse("[\"0.1e-2147483639\", -12345678901, 1e-99999999]", document));
}

TEST(JSDocument, SurvivesRunningOutOfMemoryAnywhere)
{
    std::string text = "[";
    for (int i = 0; i < 300; ++i)
        text += R"({"Name": ")" + std::string(400, 'n') + R"(", "List": [1, 2, 3]},)";
    text += "]";

    JSDocument survivor;
    const int failures = test::FailEachAllocation([&] {
        JSDocument document;
        EXPECT_TRUE(json::Parse(text.c_str(), document) && json::Parse(text.c_str(), survivor));
        EXPECT_EQ(Written({{"a", "b"}}), R"({"a":"b"})");
    });
    EXPECT_GT(failures, 10);
    EXPECT_EQ(survivor.Size(), 300U);
}

TEST(JsonMembers, AreFoundOnlyWithTheirTypeAndOnlyInObjects)
{
    JSDocument document;
    ASSERT_TRUE(json::Parse(R"({"Oem": {"Id": "a\u0000b", "Count": 1}, "Members": ["Id"]})", document));
    const vqsrv::JSValue* const oem = json::ObjectMember(&document, "Oem");
    const vqsrv::JSValue* const members = json::ArrayMember(&document, "Members");

    EXPECT_EQ(json::StringMember(oem, "Id"), "a\0b"sv);
    EXPECT_EQ(json::StringMember(oem, "Count"), std::nullopt);
    EXPECT_EQ(json::StringMember(oem, "I"), std::nullopt);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(json::StringMember(members, "Id"), std::nullopt);
    EXPECT_EQ(json::ArrayMember(&document, "Oem"), nullptr);
    EXPECT_EQ(json::ArrayMember(json::ObjectMember(&document, "Members"), "Id"), nullptr);
}

TEST(JsonWriter, EscapesTextsAndKeepsTheOrder)
{
    const vqstl::CStrA password = "a\"b\\c\n\x01/\xC3\xA9";
    EXPECT_EQ(Written({{"User", "root"}, {"Password", password}, {"None", std::string_view()}, {"On", false}}),
              R"({"User":"root","Password":"a\"b\\c\n\u0001/)"
              "\xC3\xA9"
              R"(","None":"","On":false})");
}

} // namespace
