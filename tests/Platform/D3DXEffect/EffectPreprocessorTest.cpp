// The effect preprocessor: which lines stay, with the file's line numbers kept.
#include "Platform/D3DXEffect/EffectPreprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Platform::Effect::PreprocessEffect;

// The words left on each line that holds any, as "line:word".
std::vector<std::string> KeptWords(const std::string& text)
{
    std::vector<std::string> kept;
    std::istringstream lines(text);
    std::string line;
    // Blank lines add no entry but still count, so a dropped line must stay behind as an empty one
    // for later words to keep their numbers.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            kept.push_back(std::to_string(number) + ":" + word);
    }
    return kept;
}

// One run of the shared source: the macros the caller passes in, and the words expected to survive
// with their line numbers.
struct ConditionCase {
    const char* name;
    std::vector<Platform::ShaderMacro> macros;
    std::vector<std::string> kept;
};

TEST(EffectPreprocessor, ConditionsOverTheCallersAndTheFilesMacros)
{
    const std::string source = "#ifdef A\n"
                               "a\n"
                               "#elif defined(B) && !defined(C)\n"
                               "b\n"
                               "#else\n"
                               "c\n"
                               "#endif\n"
                               "#if LEVEL >= 2 || (defined A)\n"
                               "high\n"
                               "#endif\n"
                               "#ifndef A\n"
                               "#define A\n"
                               "#endif\n"
                               "#ifdef A\n"
                               "always\n"
                               "#endif\n";
    // A kept #define remains in the text, hence 12:#define and 12:A. With B and C both defined the
    // #elif fails and the #else gives 6:c. Without a LEVEL macro the comparison is false and not
    // an error.
    const ConditionCase cases[] = {
        {"None", {}, {"6:c", "12:#define", "12:A", "15:always"}},
        {"A", {{"A", ""}}, {"2:a", "9:high", "15:always"}},
        {"B", {{"B", ""}}, {"4:b", "12:#define", "12:A", "15:always"}},
        {"BAndC", {{"B", ""}, {"C", ""}}, {"6:c", "12:#define", "12:A", "15:always"}},
        {"Level2", {{"LEVEL", "2"}}, {"6:c", "9:high", "12:#define", "12:A", "15:always"}},
        {"Level1", {{"LEVEL", "1"}}, {"6:c", "12:#define", "12:A", "15:always"}},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = PreprocessEffect(source, c.macros);
        EXPECT_TRUE(result.errors.empty());
        // One newline for each of the 16 source lines, however many were dropped.
        EXPECT_EQ(std::count(result.text.begin(), result.text.end(), '\n'), 16);
        EXPECT_EQ(KeptWords(result.text), c.kept);
        EXPECT_EQ(result.macros.count("A"), 1u);
    }
}

TEST(EffectPreprocessor, DirectivesInCommentsAndDroppedBlocksAreNoDirectives)
{
    const auto result =
        PreprocessEffect("/* a comment\n#include \"x\"\n*/\n#if 0\n#include \"y\"\n#bogus\n#endif\nz\n", {});
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    EXPECT_EQ(KeptWords(result.text),
              (std::vector<std::string>{"1:/*", "1:a", "1:comment", "2:#include", "2:\"x\"", "3:*/", "8:z"}));
}

TEST(EffectPreprocessor, FaultsAreErrorLines)
{
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"#if (1\n#endif\n", "(1,1): error: ')' expected in #if"},
        {"#if 1 +\n#endif\n", "(1,1): error: unexpected '+' in #if"},
        {"#ifdef\n#endif\n", "(1,1): error: macro name expected after #ifdef"},
        {"#endif\n", "(1,1): error: #endif without #if"},
        {"#if 1\n#else\n#else\n#endif\n", "(3,1): error: #else after #else"},
        {"#error stop here\n", "(1,1): error: #error stop here"},
        {"#frobnicate\n", "(1,1): error: unknown preprocessor directive '#frobnicate'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto result = PreprocessEffect(c.source, {});
        // An empty list must end the test before front() is called on it.
        ASSERT_FALSE(result.errors.empty());
        EXPECT_EQ(result.errors.front(), c.error);
    }
    // The 65th #ifdef is the one refused, so 64 open blocks are accepted. X is undefined, which
    // means nested blocks count even inside a dropped one.
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "#ifdef X\n";
    EXPECT_EQ(PreprocessEffect(deep, {}).errors.front(),
              "(65,1): error: conditional blocks nested too deeply");
}

} // namespace
