#include "support/Test.h"

#include <redozuzo/foundation/vqstl/algorithm.hpp>
#include <redozuzo/foundation/vqstl/vector.hpp>

using vqstl::CStrA;
using vqstl::memblock;

namespace {

std::string TextOf(const memblock& block)
{
    return {block.data(), block.data() + block.size()};
}

} // namespace

TEST(Memblock, GrowsInStepsThenInPowersOfTwoUnlessExact)
{
    const std::tuple<std::size_t, bool, std::size_t> cases[] = {{10, true, 16}, {16, true, 32},  {100, true, 100},
                                                                {7, false, 16}, {16, false, 48}, {128, false, 256}};
    for (const auto& [size, exact, capacity] : cases) {
        memblock block;
        block.reserve(size, exact);
        EXPECT_EQ(block.capacity(), capacity) << size;
    }
    EXPECT_EQ(vqstl::NextPow2(0x80000000), 0xFFFFFFFF);
}

TEST(Memblock, RefusesSizesBeyondItsArithmetic)
{
    memblock block("abc", 3);
    EXPECT_THROW(block.reserve(0x100000004), std::bad_alloc);
    EXPECT_THROW(block.insert(block.data(), SIZE_MAX), std::bad_alloc);
    EXPECT_THROW(block.manage(nullptr, 5), std::bad_alloc);
    EXPECT_EQ(TextOf(block), "abc");
    EXPECT_THROW(vqstl::vector<CStrA>().resize(SIZE_MAX / sizeof(CStrA) + 2), std::bad_alloc);
}

TEST(Memblock, CopiesLinkedMemoryBeforeChangingIt)
{
    char foreign[] = "abcdef";
    memblock block;
    block.link(foreign, 6);
    block.shrink_to_fit();
    EXPECT_EQ(block.capacity(), 0U);

    EXPECT_EQ(*block.erase(block.data() + 1, 2), 'd');
    std::fill_n(block.insert(block.data() + 2, 100), 100, '-');
    EXPECT_EQ(TextOf(block), "ad" + std::string(100, '-') + "ef");
    EXPECT_STREQ(foreign, "abcdef");

    block.assign(block.data() + 101, 3);
    block.shrink_to_fit();
    EXPECT_EQ(TextOf(block), "-ef");
    EXPECT_EQ(block.capacity(), 3U);
    block.clear();
    block.shrink_to_fit();
    EXPECT_EQ(block.data(), nullptr);
}

TEST(Memblock, AssignmentCopiesOrMovesAndMayNameTheBlockItself)
{
    memblock first("abc", 3);
    memblock second("longer than sixteen bytes", 25);
    memblock& same = second;
    second = first;
    second = same;
    first.data()[0] = 'x';
    EXPECT_EQ(TextOf(second), "abc");

    second = std::move(first);
    second = std::move(same);
    EXPECT_EQ(TextOf(second), "xbc");
    EXPECT_EQ(first.data(), nullptr);
}

TEST(Vector, ZeroesNewBytesAndKeepsItsAllocation)
{
    vqstl::vector<unsigned char> bytes;
    bytes.resize(8);
    std::fill(bytes.begin(), bytes.end(), 7);
    bytes.resize(4);
    bytes.resize(6);
    EXPECT_THAT(bytes, ElementsAre(7, 7, 7, 7, 0, 0));
    EXPECT_EQ(bytes.capacity(), 16U);
}

TEST(Vector, TakesItsOwnElementsAsAnArgument)
{
    vqstl::vector<CStrA> names;
    names.emplace_back(CStrA(std::string_view("name")));
    EXPECT_EQ(names.capacity(), 3U);
    for (int i = 0; i < 1000; ++i)
        names.emplace_back(names[0]);
    names.assign(names.begin() + 999, names.end());
    const auto& same = names;
    names = same;
    EXPECT_THAT(names, ElementsAre("name", "name"));
}

TEST(Algorithm, RotatesShortAndLongSides)
{
    for (const int middle : {0, 3, 500, 997, 1000}) {
        sim::Bytes bytes = test::Pattern(1000);
        sim::Bytes expected = bytes;
        std::rotate(expected.begin(), expected.begin() + middle, expected.end());
        vqstl::rotate_fast(bytes.data(), bytes.data() + middle, bytes.data() + bytes.size());
        EXPECT_EQ(bytes, expected) << middle;
    }
}

TEST(Algorithm, ConvertsBitStringsFromTheLastCharacter)
{
    std::uint32_t words[2] = {5, 2};
    CStrA text("........");
    vqstl::convert_to_bitstring(words, 2, text);
    EXPECT_EQ(text, "00000101");
    vqstl::convert_from_bitstring(text, words, 2);
    EXPECT_THAT(words, ElementsAre(5, 0));

    text = ("x0" + std::string(32, '1')).c_str();
    vqstl::convert_from_bitstring(text, words, 2);
    EXPECT_THAT(words, ElementsAre(0xFFFFFFFF, 2));
    vqstl::convert_to_bitstring(words + 1, 1, text);
    EXPECT_EQ(text.view(), "x0" + std::string(30, '0') + "10");
}
