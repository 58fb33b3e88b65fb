// Data riding in comment blocks of shader code.
#include "Platform/Shaders/ShaderTokensComments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Platform::ShaderTokens;

TEST(ShaderTokenComments, LargeDataSpansSeveralBlocksAndJoinsAgain)
{
    // The tag takes one DWORD of every block, so two full blocks hold 8 bytes less than the first
    // term. The remaining 13 bytes need a third block, padded by 3.
    std::vector<BYTE> data(MaxCommentDwords * 4 * 2 + 5);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    const DWORD tag = FourCC('S', 'P', 'I', 'R');
    std::vector<DWORD> tokens{VersionToken(true, 2, 0)};
    AppendCommentBlocks(tokens, FourCC('C', 'T', 'A', 'B'), {1, 2, 3, 4});
    AppendCommentBlocks(tokens, tag, data);
    tokens.push_back(EndToken);

    size_t blocks = 0;
    // Starts behind the version token. The length counts the tag but not the comment token itself,
    // hence the extra 1 in each step.
    for (size_t pos = 1; IsCommentToken(tokens[pos]); pos += 1 + CommentLength(tokens[pos])) {
        EXPECT_LE(CommentLength(tokens[pos]), MaxCommentDwords);
        blocks += tokens[pos + 1] == tag;
    }
    EXPECT_EQ(blocks, 3u);

    std::vector<BYTE> joined = CollectCommentBlocks(tokens.data(), tokens.size(), tag);
    ASSERT_GE(joined.size(), data.size());
    EXPECT_EQ(joined.size() % 4, 0u);
    joined.resize(data.size()); // the padding of the last DWORD
    EXPECT_EQ(joined, data);
    EXPECT_EQ(CollectCommentBlocks(tokens.data(), tokens.size(), FourCC('C', 'T', 'A', 'B')),
              (std::vector<BYTE>{1, 2, 3, 4}));
}

TEST(ShaderTokenComments, ReadingStopsAtTheGivenLength)
{
    // No end token follows, so the block ends exactly with the code, and leaving out one DWORD
    // already cuts it.
    std::vector<DWORD> tokens{VersionToken(false, 3, 0)};
    AppendCommentBlocks(tokens, FourCC('S', 'P', 'I', 'R'), std::vector<BYTE>(64, 9));
    // A block that runs past the end of the code is not read.
    EXPECT_TRUE(CollectCommentBlocks(tokens.data(), tokens.size() - 1, FourCC('S', 'P', 'I', 'R')).empty());
    EXPECT_EQ(CollectCommentBlocks(tokens.data(), tokens.size(), FourCC('S', 'P', 'I', 'R')).size(), 64u);
}

TEST(ShaderTokens, RegisterTypeSplitsOverTwoFields)
{
    // The type's low three bits go to bits 28 to 30, the rest to bits 11 and 12. Sampler is 10,
    // binary 01 010, which gives 0x20000000 and 0x800; bit 31 is set in every parameter token.
    EXPECT_EQ(RegisterBits(RegisterType::Sampler, 3), 0xA0000803u);
    EXPECT_EQ(RegisterBits(RegisterType::Predicate, 0), 0xB0001000u);
    EXPECT_EQ(RegisterTypeOf(0xA0E40803u), RegisterType::Sampler);
    EXPECT_EQ(RegisterTypeOf(0xB0001000u), RegisterType::Predicate);
}

} // namespace
