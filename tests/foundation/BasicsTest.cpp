#include "support/Test.h"

#include "foundation/Owned.h"
#include "foundation/Wire.h"

#include <redozuzo/foundation/HeapUtil.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/Util.h>

#include <climits>

/// Lets a hopeless allocation fail under ASan as it does elsewhere.
extern "C" REDOZUZO_API const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

TEST(ReturnCodes, HaveTheirMessages)
{
    EXPECT_STREQ(VQSRV_GetMessage(0), "No error.");
    EXPECT_STREQ(VQSRV_GetMessage(VQSRV_RC_ExceptionCaught), "Exception Caught.");
    EXPECT_STREQ(VQSRV_GetMessage(-62), "Inactive app account. Please active account using ReactivateAppToken.");
    for (const int code : {1, -63, INT_MIN})
        EXPECT_STREQ(VQSRV_GetMessage(code), "UNKNOWN");
}

TEST(Heap, ThrowsInsteadOfGivingNull)
{
    void* block = urealloc(urealloc(nullptr, 8), 0);
    EXPECT_THROW(umalloc(SIZE_MAX / 2), std::bad_alloc);
    EXPECT_THROW(ucalloc(SIZE_MAX / 2, 4), std::bad_alloc);
    EXPECT_THROW(urealloc(block, SIZE_MAX / 2), std::bad_alloc);
    ufree(block);
}

TEST(CTexts, ChangeCaseInPlaceAndAreCopiedEvenWhenNull)
{
    char narrow[] = "aZ1\xE9";
    wchar_t wide[] = L"aZ1";
    EXPECT_STREQ(strlwr(narrow), "az1\xE9");
    EXPECT_STREQ(wcsupr(wide), L"AZ1");
    EXPECT_STREQ(wcslwr(wide), L"az1");
    EXPECT_STREQ(owned::Heap<char>(ASCIItoTSTR(narrow)).get(), narrow);
    EXPECT_STREQ(owned::Heap<char>(UTF8toTSTR(nullptr)).get(), "");
}

TEST(Wire, ReadsNothingBeyondItsBytes)
{
    const std::uint8_t bytes[] = {1, 2, 'a', 'b', 'c', 0xEE};
    const wire::View view(wire::AsBytes(bytes, 5));

    EXPECT_EQ(view[wire::U16{0}], 0x0201);
    EXPECT_EQ(view[wire::U32{3}], 0x6362U);
    EXPECT_EQ(view[wire::U32{SIZE_MAX}], 0U);
    EXPECT_EQ(view[wire::Text<2>{2}], "ab");
    EXPECT_EQ(view[wire::Text<9>{2}], "abc");
    EXPECT_TRUE(view.Holds(wire::U32{1}));
    EXPECT_FALSE(view.Holds(wire::U32{2}));
    EXPECT_FALSE(view.Holds(wire::Tail{6}));
    EXPECT_TRUE(view.Take(wire::Tail{2}, 3));
    EXPECT_FALSE(view.Take(wire::Tail{2}, 4));
    EXPECT_FALSE(view.Take(wire::Tail{2}, SIZE_MAX));
    EXPECT_FALSE(view.Take(wire::Bytes<2>{0}, 3));
}

TEST(Wire, WritesNothingBeyondItsBuffer)
{
    std::uint8_t bytes[6] = {9, 9, 9, 9, 9, 9};
    const wire::Writer writer(bytes);
    writer.Set(wire::U16{0}, 0x0201);
    writer.Set(wire::Text<3>{2}, "abcdef");
    EXPECT_THAT(bytes, ElementsAre(1, 2, 'a', 'b', 0, 9));
    EXPECT_DEATH(writer.Set(wire::U32{3}, 0), "");
    EXPECT_DEATH(writer.Set(wire::Bytes<2>{0}, wire::AsBytes("abc")), "");
}
