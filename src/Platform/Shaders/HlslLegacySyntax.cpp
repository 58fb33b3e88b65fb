/*
 * Rewrites older HLSL forms as text edits and generates the helper functions that the new text
 * calls. Rewriter first collects the declared arrays, then walks the tokens once; the Try methods
 * match a form at the current token and record edits by offset in the unchanged source. Apply
 * sorts and splices the edits at the end, so no rewrite sees another's output. The helpers needed
 * are gathered in sets during the walk and written to a separate preamble, which has to be
 * compiled ahead of the text. OriginalName undoes the renaming of keywords for a single name.
 */
#include "Platform/Shaders/HlslLegacySyntax.h"

#include "Platform/Shaders/HlslLexer.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace Platform::Hlsl {
namespace {

// Appended by Rewriter::Run and removed by OriginalName, so both follow a change made here.
constexpr std::string_view kRenameSuffix = "_sm3name";

// Keywords of later shader models that Direct3D 9's compiler reads as plain names.
bool IsLaterModelKeyword(std::string_view word)
{
    // The match is exact in case. OriginalName consults the same list, so a word added here is
    // both renamed and restored.
    static const std::set<std::string_view> words = {"AppendStructuredBuffer",
                                                     "Buffer",
                                                     "ByteAddressBuffer",
                                                     "ConstantBuffer",
                                                     "ConsumeStructuredBuffer",
                                                     "InputPatch",
                                                     "OutputPatch",
                                                     "PointStream",
                                                     "LineStream",
                                                     "TriangleStream",
                                                     "RWBuffer",
                                                     "RWByteAddressBuffer",
                                                     "RWStructuredBuffer",
                                                     "RWTexture1D",
                                                     "RWTexture1DArray",
                                                     "RWTexture2D",
                                                     "RWTexture2DArray",
                                                     "RWTexture3D",
                                                     "StructuredBuffer",
                                                     "Texture1DArray",
                                                     "Texture2DArray",
                                                     "Texture2DMS",
                                                     "Texture2DMSArray",
                                                     "TextureCubeArray",
                                                     "SamplerComparisonState",
                                                     "SubpassInput",
                                                     "SubpassInputMS",
                                                     "groupshared",
                                                     "globallycoherent",
                                                     "precise",
                                                     "point",
                                                     "line",
                                                     "lineadj",
                                                     "triangle",
                                                     "triangleadj",
                                                     "sample",
                                                     "centroid",
                                                     "linear",
                                                     "nointerpolation",
                                                     "noperspective",
                                                     "snorm",
                                                     "unorm",
                                                     "min16float",
                                                     "min10float",
                                                     "min16int",
                                                     "min12int",
                                                     "min16uint",
                                                     "tbuffer",
                                                     "class",
                                                     "interface",
                                                     "namespace",
                                                     "this",
                                                     "export"};
    return words.count(word) != 0;
}

// Of those, the ones Direct3D 9's compiler also takes as interpolation modifiers.
bool IsInterpolationModifier(std::string_view word)
{
    return word == "centroid" || word == "linear" || word == "noperspective" || word == "nointerpolation" ||
           word == "sample";
}

struct NumericType {
    std::string scalar; // float, half, int, uint, bool, double
    // For float3x4 this is 12, so the count alone does not tell a matrix from a vector.
    int components = 1; // vector size, or rows x columns
};

std::optional<NumericType> ParseNumericType(std::string_view word)
{
    for (std::string_view scalar : {"float", "half", "double", "int", "uint", "bool", "dword"}) {
        if (word.substr(0, scalar.size()) != scalar)
            continue;
        const std::string_view rest = word.substr(scalar.size());
        // Sizes run from 1 to 4, so `float5` is no numeric type. A word such as `interest` matches
        // the prefix "int" but none of the shapes below, and ends as nullopt.
        const auto digit = [](char c) { return c >= '1' && c <= '4'; };
        if (rest.empty())
            return NumericType{std::string(scalar), 1};
        if (rest.size() == 1 && digit(rest[0]))
            return NumericType{std::string(scalar), rest[0] - '0'};
        if (rest.size() == 3 && digit(rest[0]) && rest[1] == 'x' && digit(rest[2]))
            return NumericType{std::string(scalar), (rest[0] - '0') * (rest[2] - '0')};
    }
    return std::nullopt;
}

struct Edit {
    // Offsets into the original source, with `end` exclusive. Equal values insert text without
    // removing any.
    size_t begin, end; // characters replaced
    std::string text;
};

class Rewriter {
public:
    explicit Rewriter(std::string_view source) : m_source(source), m_tokens(Tokenize(source)) {}

    LegacyRewrite Run()
    {
        // Must come before the walk, because TryArrayToVectorCast looks up its operand among the
        // arrays found here.
        FindArrays();
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            // A match skips the remaining attempts for this token alone, not for the tokens it
            // covers. The walk goes on with the next token, so the operand of an array cast still
            // gets its own rewrites.
            if (TryArrayCast(i) || TryArrayToVectorCast(i) || TryFlattenedInitialiser(i))
                continue;
            TryConstructorTarget(i);
            if (m_tokens[i].kind == TokenKind::Identifier && IsLaterModelKeyword(m_tokens[i].text) &&
                !StandsAsModifier(i))
                m_edits.push_back({m_tokens[i].end, m_tokens[i].end, std::string(kRenameSuffix)});
        }
        LegacyRewrite result;
        result.text = Apply();
        // The casts and splits are sets, so a helper used many times is defined once. A second
        // definition with the same signature would be an error.
        for (const auto& [type, count] : m_arrayCasts)
            result.preamble += CastHelpers(type, count);
        for (const auto& [scalar, size, parts] : m_splits)
            result.preamble += SplitHelpers(scalar, size, parts);
        return result;
    }

private:
    const Token& At(size_t i) const
    {
        // Stands in for a token past the end. Its text is empty, so the pattern tests below can
        // look several tokens ahead and fail there without bounds checks of their own.
        static const Token none{TokenKind::Punctuation, 0, 0, {}};
        return i < m_tokens.size() ? m_tokens[i] : none;
    }

    // An interpolation modifier before a declaration: a name is never followed by two
    // more names (`centroid float4 t`, `linear centroid float2 uv`), nor by a templated
    // type (`sample vector<float, 4> v`); a type's name is followed by one at most.
    bool StandsAsModifier(size_t i) const
    {
        if (!IsInterpolationModifier(At(i).text) || At(i + 1).kind != TokenKind::Identifier)
            return false;
        // In `float4 sample = x;` the word is followed by '=', so it is a name and gets the
        // suffix. In `sample float4 x` two names follow, and it stays a modifier.
        return At(i + 2).kind == TokenKind::Identifier || IsToken(At(i + 2), "<");
    }

    // Names declared as one-dimensional arrays of a numeric type, and their length.
    void FindArrays()
    {
        // `float w[3]` records w with length 3. A size that is not a literal number is not
        // recorded, so casts of such an array are left alone.
        for (size_t i = 0; i + 4 < m_tokens.size(); ++i)
            if (ParseNumericType(m_tokens[i].text) && At(i + 1).kind == TokenKind::Identifier &&
                IsToken(At(i + 2), "[") && At(i + 3).kind == TokenKind::Number && IsToken(At(i + 4), "]"))
                m_arrays[std::string(At(i + 1).text)] = std::atoi(std::string(At(i + 3).text).c_str());
    }

    // The end (exclusive token index) of the unary expression starting at `i`.
    size_t OperandEnd(size_t i) const
    {
        // Signs in front belong to the operand, so `-v.xyz` is taken whole.
        while (i < m_tokens.size() && (IsToken(At(i), "-") || IsToken(At(i), "!") || IsToken(At(i), "~")))
            ++i;
        if (IsToken(At(i), "("))
            return MatchingClose(m_tokens, i) + 1;
        // No operand starts here. When no sign was passed either, the result equals the starting
        // index, which TryArrayCast reads as a failed match.
        if (At(i).kind != TokenKind::Identifier && At(i).kind != TokenKind::Number)
            return i;
        ++i;
        // Takes member accesses, indexes and calls that follow the name, since they bind tighter
        // than a cast. For `a.b[1] * c` the end is the '*'. An unmatched bracket can push the
        // result past the last token, which TryArrayCast refuses.
        while (i < m_tokens.size()) {
            if (IsToken(At(i), ".") && At(i + 1).kind == TokenKind::Identifier)
                i += 2;
            else if (IsToken(At(i), "[") || IsToken(At(i), "("))
                i = MatchingClose(m_tokens, i) + 1;
            else
                break;
        }
        return i;
    }

    // (T[N]) operand  ->  glimm_cast_T_N(operand)
    bool TryArrayCast(size_t i)
    {
        // The form takes six tokens: '(' at i, the type, '[', the number, ']' and ')' at i + 5, so
        // the operand begins at i + 6. `(float[3]) v.xyz` becomes `glimm_cast_float_3(v.xyz)`.
        if (!IsToken(At(i), "(") || !IsToken(At(i + 2), "[") || At(i + 3).kind != TokenKind::Number ||
            !IsToken(At(i + 4), "]") || !IsToken(At(i + 5), ")"))
            return false;
        const auto type = ParseNumericType(At(i + 1).text);
        const int count = std::atoi(std::string(At(i + 3).text).c_str());
        const size_t end = OperandEnd(i + 6);
        // The element must be a scalar and the length 1 to 4, because the helpers build the array
        // from a scalar, a vector of up to four components or an array.
        if (!type || type->components != 1 || count < 1 || count > 4 || end <= i + 6 || end > m_tokens.size())
            return false;
        const std::string helper = "glimm_cast_" + type->scalar + "_" + std::to_string(count);
        // Two edits around the operand, not one across it, leave its characters free for edits
        // found later in the walk.
        m_edits.push_back({At(i).begin, At(i + 5).end, helper + "("});
        m_edits.push_back({At(end - 1).end, At(end - 1).end, ")"});
        m_arrayCasts.insert({type->scalar, count});
        return true;
    }

    // (floatN) a, with a declared as an array  ->  floatN(a[0], ..., a[N-1])
    bool TryArrayToVectorCast(size_t i)
    {
        // A '[', '.' or '(' after the name makes the operand an element, a member or a call, not
        // the array itself.
        if (!IsToken(At(i), "(") || !IsToken(At(i + 2), ")") || At(i + 3).kind != TokenKind::Identifier ||
            IsToken(At(i + 4), "[") || IsToken(At(i + 4), ".") || IsToken(At(i + 4), "("))
            return false;
        const auto type = ParseNumericType(At(i + 1).text);
        const auto array = m_arrays.find(std::string(At(i + 3).text));
        // The array may be longer than the vector but not shorter. With `float a[3]`, `(float2) a`
        // becomes `float2(a[0], a[1])`, while `(float4) a` is left as it is, since a[3] would lie
        // outside.
        if (!type || array == m_arrays.end() || type->components > array->second)
            return false;
        std::string text = std::string(At(i + 1).text) + "(";
        for (int c = 0; c < type->components; ++c)
            text += (c ? ", " : "") + std::string(At(i + 3).text) + "[" + std::to_string(c) + "]";
        m_edits.push_back({At(i).begin, At(i + 3).end, text + ")"});
        return true;
    }

    // T name[N] = { a, b, ... } with N * size(T) plain items  ->  { T(a, ...), T(...) }
    bool TryFlattenedInitialiser(size_t i)
    {
        const auto type = ParseNumericType(At(i).text);
        // A scalar array is skipped, as its plain items already match its elements one to one.
        if (!type || type->components == 1 || At(i + 1).kind != TokenKind::Identifier ||
            !IsToken(At(i + 2), "[") || At(i + 3).kind != TokenKind::Number || !IsToken(At(i + 4), "]") ||
            !IsToken(At(i + 5), "=") || !IsToken(At(i + 6), "{"))
            return false;
        const size_t close = MatchingClose(m_tokens, i + 6);
        if (close >= m_tokens.size())
            return false;
        std::vector<std::pair<size_t, size_t>> items; // token ranges [first, last]
        size_t first = i + 7;
        // Runs up to and including the closing brace, which ends the last item the way a comma
        // ends the others.
        for (size_t k = i + 7; k <= close; ++k) {
            if (IsToken(At(k), "{"))
                return false; // already grouped
            // Commas inside a call or an index belong to the item, so the bracket is jumped over.
            if (IsToken(At(k), "(") || IsToken(At(k), "["))
                k = MatchingClose(m_tokens, k);
            else if (IsToken(At(k), ",") || k == close) {
                // An empty range, such as the one after a trailing comma, is not an item.
                if (k > first)
                    items.push_back({first, k - 1});
                first = k + 1;
            }
        }
        const size_t count = static_cast<size_t>(std::atoi(std::string(At(i + 3).text).c_str()));
        // The items must fill the array exactly. `float2 p[2] = {1, 2, 3, 4}` has 2 * 2 = 4 items
        // and becomes `{float2(1, 2), float2(3, 4)}`; a list with another number of items is left
        // unchanged.
        if (count == 0 || items.size() != count * type->components || items.size() == count)
            return false;
        for (size_t e = 0; e < count; ++e) {
            // Element e covers the items from e * components to (e + 1) * components - 1. With
            // float2 and e = 1 these are items 2 and 3.
            const auto& firstItem = items[e * type->components];
            const auto& lastItem = items[(e + 1) * type->components - 1];
            m_edits.push_back(
                {At(firstItem.first).begin, At(firstItem.first).begin, std::string(At(i).text) + "("});
            m_edits.push_back({At(lastItem.second).end, At(lastItem.second).end, ")"});
        }
        return false; // the tokens inside still get their other rewrites
    }

    // A statement `floatN(a, b, ...) = value;` assigns the value's components to the
    // arguments in order  ->  glimm_split_float_N_count(a, b, ..., value);
    void TryConstructorTarget(size_t i)
    {
        const auto type = ParseNumericType(At(i).text);
        // A constructor elsewhere, as in `x = float2(a, b);`, yields a value and is not assigned
        // to. One that opens a statement can be a target.
        const bool statementStart =
            i == 0 || IsToken(At(i - 1), ";") || IsToken(At(i - 1), "{") || IsToken(At(i - 1), "}");
        const std::string_view name = At(i).text;
        // Tells `float2x2` from `float4` by the next-to-last character. The helpers split a value
        // by its x, y, z and w components, which does not fit a matrix.
        const bool matrix = name.size() > 2 && name[name.size() - 2] == 'x';
        if (!type || type->components < 2 || matrix || !statementStart || !IsToken(At(i + 1), "("))
            return;
        const size_t close = MatchingClose(m_tokens, i + 1);
        // Two '=' tokens that touch form a comparison, so they are not taken for an assignment.
        if (close >= m_tokens.size() || !IsToken(At(close + 1), "=") ||
            (IsToken(At(close + 2), "=") && At(close + 2).begin == At(close + 1).end))
            return;
        // Starts at one because the commas separate the arguments. Commas inside nested brackets
        // are jumped over, so `float3(f(a, b), c)` counts two.
        int arguments = 1;
        for (size_t k = i + 2; k < close; ++k) {
            if (IsToken(At(k), "(") || IsToken(At(k), "["))
                k = MatchingClose(m_tokens, k);
            else if (IsToken(At(k), ","))
                ++arguments;
        }
        const size_t end = StatementEnd(close + 2);
        // An empty list has nothing to assign to, and more arguments than components would leave
        // some without a value. Without a ';' there is no place for the closing parenthesis.
        if (close == i + 2 || arguments > type->components || end >= m_tokens.size())
            return;
        const std::string helper = "glimm_split_" + type->scalar + "_" + std::to_string(type->components) +
                                   "_" + std::to_string(arguments);
        // Three edits turn `float3(a, b) = v;` into `glimm_split_float_3_2(a, b, v);`. The first
        // replaces the type and its '(', the second puts a comma in place of `) =`, and the third
        // closes the call before the ';'. The arguments and the value stay open to other rewrites.
        m_edits.push_back({At(i).begin, At(i + 1).end, helper + "("});
        m_edits.push_back({At(close).begin, At(close + 1).end, ","});
        m_edits.push_back({At(end).begin, At(end).begin, ")"});
        m_splits.insert({type->scalar, type->components, arguments});
    }

    // The ';' that ends the expression starting at `i`, outside any brackets.
    size_t StatementEnd(size_t i) const
    {
        for (; i < m_tokens.size(); ++i) {
            if (IsToken(At(i), "(") || IsToken(At(i), "["))
                i = MatchingClose(m_tokens, i);
            else if (IsToken(At(i), ";"))
                return i;
            else if (IsToken(At(i), "{") || IsToken(At(i), "}"))
                break;
        }
        return m_tokens.size();
    }

    // One overload for every way of splitting `size` components into `parts` arguments;
    // overloading picks the one whose out parameters match the arguments' types.
    static std::string SplitHelpers(const std::string& scalar, int size, int parts)
    {
        std::string text;
        std::vector<int> sizes;
        const auto typeOf = [&](int n) { return n == 1 ? scalar : scalar + std::to_string(n); };
        // Picks a size for one argument after another, with `left` components still to give out.
        // For size 3 and 2 parts the complete choices are 1 + 2 and 2 + 1, hence two overloads. In
        // the first the body reads `a0 = v.x; a1 = v.yz; `.
        const std::function<void(int)> split = [&](int left) {
            if (static_cast<int>(sizes.size()) == parts) {
                // All arguments have a size but components remain, so this choice would drop part
                // of the value and gives no overload.
                if (left != 0)
                    return;
                std::string parameters, body;
                int first = 0;
                for (size_t a = 0; a < sizes.size(); ++a) {
                    const std::string name = "a" + std::to_string(a);
                    parameters += "out " + typeOf(sizes[a]) + " " + name + ", ";
                    body += name + " = v." + std::string("xyzw").substr(first, sizes[a]) + "; ";
                    first += sizes[a];
                }
                text += "void glimm_split_" + scalar + "_" + std::to_string(size) + "_" +
                        std::to_string(parts) + "(" + parameters + typeOf(size) + " v) { " + body + "}\n";
                return;
            }
            // Starting at 1 gives every argument a component and makes `left` shrink with each
            // call, so the recursion ends. The pop_back restores `sizes` before the next size is
            // tried.
            for (int n = 1; n <= left; ++n) {
                sizes.push_back(n);
                split(left - n);
                sizes.pop_back();
            }
        };
        split(size);
        return text;
    }

    // Writes the overloads of one cast. For float and 3 they take a float, which fills all three
    // elements, an array of three floats, which is returned as it is, and a float3 or float4,
    // whose first three components are used.
    static std::string CastHelpers(const std::string& scalar, int count)
    {
        const std::string array = "glimm_" + scalar + "_array" + std::to_string(count);
        const std::string name = "glimm_cast_" + scalar + "_" + std::to_string(count);
        // The array type needs a name, because a function cannot be declared with `float[3]`
        // written as its return type.
        std::string text = "typedef " + scalar + " " + array + "[" + std::to_string(count) + "];\n";
        // The body of a helper whose element c is `element` ("v") or `element`[c].
        const auto body = [&](bool indexed) {
            std::string list;
            for (int c = 0; c < count; ++c)
                list += (c ? ", v" : "v") + (indexed ? "[" + std::to_string(c) + "]" : std::string());
            return "{ " + array + " r = { " + list + " }; return r; }\n";
        };
        text += array + " " + name + "(" + scalar + " v) " + body(false);
        text += array + " " + name + "(" + array + " v) { return v; }\n";
        // A vector needs at least `count` components to fill the array. The lower bound of 2 is
        // for count 1, where the scalar overload already exists.
        for (int size = std::max(count, 2); size <= 4; ++size)
            text += array + " " + name + "(" + scalar + std::to_string(size) + " v) " + body(true);
        return text;
    }

    std::string Apply()
    {
        // Edits are recorded in the order of the walk, not of their offsets: the closing
        // parenthesis of a cast is pushed before the edits inside its operand. The sort has to be
        // stable because two edits can begin at one offset. In a regrouped initialiser whose first
        // item is `(float) a`, the inserted `float2(` must stay ahead of the rewritten cast.
        std::stable_sort(m_edits.begin(), m_edits.end(),
                         [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
        std::string out;
        // First source character not yet copied or replaced.
        size_t at = 0;
        for (const Edit& edit : m_edits) {
            if (edit.begin < at)
                continue; // overlaps an earlier edit
            out.append(m_source.substr(at, edit.begin - at));
            out += edit.text;
            at = edit.end;
        }
        // Copies what follows the last edit, or the whole source when there are none.
        out.append(m_source.substr(at));
        return out;
    }

    // A view, so the caller's text must outlive the Rewriter. All edit offsets refer to it.
    std::string_view m_source;
    std::vector<Token> m_tokens;
    std::vector<Edit> m_edits;
    // Name of the array to its length, filled by FindArrays before the walk.
    std::map<std::string, int> m_arrays;
    // Element type and length of each cast helper the text calls.
    std::set<std::pair<std::string, int>> m_arrayCasts;
    std::set<std::tuple<std::string, int, int>> m_splits; // scalar, size, arguments
};

} // namespace

LegacyRewrite RewriteLegacySyntax(std::string_view source)
{
    return Rewriter(source).Run();
}

std::string OriginalName(std::string_view name)
{
    // The name must be longer than the suffix, so the suffix alone is not cut down to an empty
    // name.
    if (name.size() > kRenameSuffix.size() &&
        name.substr(name.size() - kRenameSuffix.size()) == kRenameSuffix) {
        const std::string_view base = name.substr(0, name.size() - kRenameSuffix.size());
        // Restores just the names that Rewriter could have changed. `sample_sm3name` becomes
        // `sample`, while `foo_sm3name` is returned whole because foo is not in the list.
        if (IsLaterModelKeyword(base))
            return std::string(base);
    }
    return std::string(name);
}

} // namespace Platform::Hlsl
