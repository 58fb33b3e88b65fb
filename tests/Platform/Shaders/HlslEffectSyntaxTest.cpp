// Effect-file constructs blanked before the HLSL compiler reads a file.
#include "Platform/Shaders/HlslEffectSyntax.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Platform::BlankEffectSyntax;

// Counts newline characters, so a last line without one adds nothing. That is enough here, because
// the count is only compared between a text and its blanked copy.
size_t Lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What is left of a text, blanks squeezed to one.
std::string Squeezed(const std::string& text)
{
    std::string out;
    // A blank is kept only if the output has text that doesn't already end in a space, so leading
    // blanks vanish and a run shrinks to one. Newlines count as blanks too: "  a \n b " becomes "a
    // b ". The cast matters because isspace is undefined for negative char values.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!out.empty() && out.back() != ' '))
            out += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
    // The loop above can leave one space at the end, which goes here, so expected texts never need
    // one.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

struct BlankCase {
    const char* source;
    const char* left;
};

TEST(HlslEffectSyntax, BlanksEffectOnlyConstructsAndKeepsTheRest)
{
    // Several cases turn on what a '<' means. After a declared name it opens an annotation to
    // blank, while in vector<float, 4>, in "a < 1" and in "1 < 2" it must survive. The first
    // annotation has a ';' inside a string and another before its '>', so blanking only up to the
    // first ';' would leave a remainder.
    const BlankCase cases[] = {
        {"texture t : DIFFUSE < string n = \"a;b\"; >;\nfloat4 x;", "float4 x;"},
        {"shared Texture2D t;\ntextureCUBE c;\nfloat y;", "float y;"},
        {"string s = \"text\";\nfloat y;", "float y;"},
        {"sampler2D s : register(s1) = sampler_state { Texture = <t>; MinFilter = Linear; };",
         "sampler2D s : register(s1) ;"},
        {"float4 c : COLOR0 < string UIName = \"c\"; > = {1, 2, 3, 4};", "float4 c : COLOR0 = {1, 2, 3, 4};"},
        {"vector<float, 4> v; matrix<float, 4, 4> m;", "vector<float, 4> v; matrix<float, 4, 4> m;"},
        {"technique T < int n = 1; > { pass P { VertexShader = compile vs_2_0 f(); } }\nfloat z;",
         "float z;"},
        {"float4 f(float a) : COLOR { return a < 1 ? 1 : 0; }",
         "float4 f(float a) : COLOR { return a < 1 ? 1 : 0; }"},
        {"static const float k = 1 < 2;", "static const float k = 1 < 2;"},
        {"PixelShader ps = compile ps_2_0 f();\nfloat q;", "float q;"},
        // Comments and strings are no constructs.
        {"// texture t;\nfloat r; /* technique */", "// texture t; float r; /* technique */"},
    };
    for (const BlankCase& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string blanked = BlankEffectSyntax(c.source);
        // Squeezed discards positions, so a construct that was deleted instead of overwritten
        // would pass the next check. Only the length shows the difference.
        EXPECT_EQ(blanked.size(), std::string(c.source).size()) << "columns stay";
        EXPECT_EQ(Squeezed(blanked), c.left);
    }
}

TEST(HlslEffectSyntax, KeepsLinesAndPreprocessorLinesInsideBlankedBlocks)
{
    // The conditional directives sit inside the technique that is blanked. They have to outlive
    // it, so that the preprocessor still finds its #ifdef and #endif in pairs.
    const std::string source = "technique main\n{\n    pass p0 { }\n#ifdef TWO\n    pass p1 { }\n#endif\n}\n"
                               "float x;\n";
    const std::string blanked = BlankEffectSyntax(source);
    EXPECT_EQ(Lines(blanked), Lines(source));
    EXPECT_EQ(Squeezed(blanked), "#ifdef TWO #endif float x;");
    // Equal offsets show that the code after the block has not moved, which the line count alone
    // doesn't prove.
    EXPECT_EQ(blanked.find("float x;"), source.find("float x;"));
}

TEST(HlslEffectSyntax, UnclosedBlocksBlankToTheEndWithoutReadingPastIt)
{
    // Each text ends within an open construct: nested braces, a declaration without ';', a string
    // inside an annotation, and a sampler_state block. Only the length is checked, not what is
    // left.
    for (const char* source :
         {"technique t { pass p {", "texture t", "float4 c < string s = \"", "sampler s = sampler_state {"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(BlankEffectSyntax(source).size(), std::string(source).size());
    }
}

} // namespace
