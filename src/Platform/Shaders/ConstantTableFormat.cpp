// Writing and reading the 'CTAB' data of compiled shader code.
#include "Platform/Shaders/ConstantTable.h"

#include "Platform/Shaders/ShaderTokensComments.h"

#include <algorithm>
#include <cstring>

namespace Platform {
namespace {

// These byte sizes place the records when writing and bound them when reading, so they must match
// the Dword and Word calls that build each record.
constexpr DWORD kHeaderSize = 28;
constexpr DWORD kInfoSize = 20;
constexpr DWORD kTypeSize = 16;
constexpr DWORD kCtab = ShaderTokens::FourCC('C', 'T', 'A', 'B');

// An append-only buffer. The header is its first content, so a position in it is also an offset
// from the start of the table data.
class Writer {
public:
    DWORD Offset() const { return static_cast<DWORD>(m_bytes.size()); }
    void Dword(DWORD value) { Append(&value, 4); }
    void Word(WORD value) { Append(&value, 2); }
    // Appends the text with its terminator and returns where it starts. "ps_2_0" takes 7 bytes and
    // is padded to 8, so whatever follows starts on a DWORD boundary again.
    DWORD String(const std::string& text)
    {
        const DWORD offset = Offset();
        Append(text.c_str(), text.size() + 1);
        while (m_bytes.size() % 4 != 0)
            m_bytes.push_back(0);
        return offset;
    }
    // Overwrites four bytes that are already there. It never grows the buffer, so a placeholder
    // must have been written at `offset` first.
    void PatchDword(DWORD offset, DWORD value) { std::memcpy(&m_bytes[offset], &value, 4); }
    // Moves the bytes out, so this has to be the last call on a writer.
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    void Append(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<BYTE> m_bytes;
};

// A bounds-aware view of data it does not own. Dword and Word read without checking, so a caller
// must have passed Fits for the record around them; String checks its own offset.
class Reader {
public:
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    // Subtracting instead of adding `offset + size` avoids wraparound with huge values. The first
    // test must stay first, because it keeps the subtraction from going below zero.
    bool Fits(size_t offset, size_t size) const { return offset <= m_size && size <= m_size - offset; }
    DWORD Dword(size_t offset) const
    {
        DWORD value = 0;
        // A copy, because offsets come from the data and need not be aligned.
        std::memcpy(&value, m_data + offset, 4);
        return value;
    }
    WORD Word(size_t offset) const
    {
        WORD value = 0;
        std::memcpy(&value, m_data + offset, 2);
        return value;
    }
    std::optional<std::string> String(size_t offset) const
    {
        if (offset >= m_size)
            return std::nullopt;
        // The search for the terminator stops at the end of the data, so an unterminated string is
        // refused rather than read past.
        const void* end = std::memchr(m_data + offset, 0, m_size - offset);
        if (end == nullptr)
            return std::nullopt;
        const auto* start = reinterpret_cast<const char*>(m_data + offset);
        return std::string(start, static_cast<const char*>(end));
    }

private:
    const BYTE* m_data;
    size_t m_size;
};

} // namespace

namespace {

constexpr DWORD kMemberSize = 8;
// Structures nest at most this deep; deeper data is refused, not followed.
constexpr int kMaxStructDepth = 8;

// Strings go after every record: their offsets are patched in at the end.
struct PendingString {
    // Offset of the DWORD that receives the string's position. `text` points into the table being
    // written, which must stay unchanged until the strings are out.
    DWORD at;
    const std::string* text;
};

// The type record of `c` with its members' records after it; returns its offset.
DWORD WriteType(Writer& out, const ShaderConstant& c, std::vector<PendingString>& strings)
{
    const DWORD offset = out.Offset();
    out.Word(static_cast<WORD>(c.parameterClass));
    out.Word(static_cast<WORD>(c.type));
    out.Word(static_cast<WORD>(c.rows));
    out.Word(static_cast<WORD>(c.columns));
    out.Word(static_cast<WORD>(c.elements));
    out.Word(static_cast<WORD>(c.members.size()));
    const DWORD memberInfoAt = out.Offset();
    out.Dword(0); // member records, patched below
    if (c.members.empty())
        return offset;
    const DWORD members = out.Offset();
    out.PatchDword(memberInfoAt, members);
    // Reserves all member records side by side before any nested type is written. The recursion
    // below appends to the same buffer, and the reader expects one contiguous array.
    for (size_t i = 0; i < c.members.size(); ++i) {
        out.Dword(0); // name
        out.Dword(0); // type
    }
    for (size_t i = 0; i < c.members.size(); ++i) {
        const DWORD record = members + static_cast<DWORD>(i) * kMemberSize;
        strings.push_back({record, &c.members[i].name});
        out.PatchDword(record + 4, WriteType(out, c.members[i], strings));
    }
    return offset;
}

// The handles a constant table object makes for `c` (itself, its elements, their
// members), counted up to `cap`: arrays of structures multiply.
size_t EntryCount(const ShaderConstant& c, size_t cap)
{
    // Starts at 1 for the element itself. A structure of two scalars with 3 elements: each scalar
    // counts 2, one element 1 + 2 + 2 = 5, the whole 1 + 3 * 5 = 16.
    size_t perElement = 1;
    for (const ShaderConstant& member : c.members)
        perElement = std::min(cap, perElement + EntryCount(member, cap));
    const size_t elements = std::max<size_t>(1, c.elements);
    return std::min(cap, 1 + elements * perElement);
}
// Limit for all structures of one table together, not for each.
constexpr size_t kMaxStructEntries = 1u << 16;

class TypeReader {
public:
    // The budget is the number of member records the data could hold, plus one: 800 bytes allow
    // 101. Nested reads and later constants draw on the same budget.
    explicit TypeReader(const Reader& in, size_t size) : m_in(in), m_budget(size / kMemberSize + 1) {}

    // Fills the type of `c` from the record at `offset`, its members' registers following
    // from `c.registerIndex`.
    bool Read(size_t offset, ShaderConstant& c, int depth)
    {
        // The depth test also ends the recursion when a record names itself as the type of its own
        // member.
        if (!m_in.Fits(offset, kTypeSize) || depth > kMaxStructDepth)
            return false;
        // The remainders keep the class within 0 to 5 and the type within 0 to 16. An out-of-range
        // word is folded, not refused: class 7 reads as 1.
        c.parameterClass = static_cast<D3DXPARAMETER_CLASS>(m_in.Word(offset) % 6);
        c.type = static_cast<D3DXPARAMETER_TYPE>(m_in.Word(offset + 2) % 17);
        c.rows = m_in.Word(offset + 4);
        c.columns = m_in.Word(offset + 6);
        c.elements = m_in.Word(offset + 8);
        const WORD memberCount = m_in.Word(offset + 10);
        const DWORD membersAt = m_in.Dword(offset + 12);
        if (c.parameterClass != D3DXPC_STRUCT || memberCount == 0)
            return true;
        // Records may be shared; the budget keeps a file from spelling out a huge tree.
        if (memberCount > m_budget || !m_in.Fits(membersAt, static_cast<size_t>(memberCount) * kMemberSize))
            return false;
        // Deducted before the loop, so nested structures only get what is left.
        m_budget -= memberCount;
        UINT next = c.registerIndex;
        for (WORD i = 0; i < memberCount; ++i) {
            const size_t record = membersAt + static_cast<size_t>(i) * kMemberSize;
            const auto name = m_in.String(m_in.Dword(record));
            ShaderConstant member;
            member.registerSet = c.registerSet;
            // Set before the recursive Read, which numbers nested members from this register.
            member.registerIndex = next;
            if (!name || !Read(m_in.Dword(record + 4), member, depth + 1))
                return false;
            member.name = *name;
            // Member records carry no register count. It can be worked out only now, once Read has
            // filled in the class, the dimensions and any nested members.
            member.registerCount = RegistersPerElement(member) * member.elements;
            next += member.registerCount;
            c.members.push_back(std::move(member));
        }
        return true;
    }

private:
    const Reader& m_in;
    size_t m_budget;
};

} // namespace

// Writes header, info records, type records and strings in that order, leaving zeros wherever an
// offset is not known yet and patching them later.
std::vector<BYTE> WriteConstantTable(const ShaderConstantTableData& table)
{
    Writer out;
    const DWORD count = static_cast<DWORD>(table.constants.size());
    out.Dword(kHeaderSize);
    out.Dword(0); // creator, patched below
    out.Dword(table.version);
    out.Dword(count);
    out.Dword(kHeaderSize);
    out.Dword(0); // flags
    out.Dword(0); // target, patched below

    std::vector<PendingString> strings;
    for (DWORD i = 0; i < count; ++i) {
        const ShaderConstant& c = table.constants[i];
        // Info record i starts at 28 + 20 * i, so the third is at 68. This holds only because the
        // records directly follow the header.
        strings.push_back({kHeaderSize + i * kInfoSize, &c.name});
        out.Dword(0); // name
        out.Word(static_cast<WORD>(c.registerSet));
        out.Word(static_cast<WORD>(c.registerIndex));
        out.Word(static_cast<WORD>(c.registerCount));
        out.Word(0);
        out.Dword(0); // type, patched below
        out.Dword(0); // no default value
    }
    // Runs after all info records are written, so that they stay contiguous. TypeInfo lies 12
    // bytes into a record, after the name and four words.
    for (DWORD i = 0; i < count; ++i)
        out.PatchDword(kHeaderSize + i * kInfoSize + 12, WriteType(out, table.constants[i], strings));
    for (const PendingString& string : strings)
        out.PatchDword(string.at, out.String(*string.text));
    out.PatchDword(4, out.String(table.creator));
    out.PatchDword(24, out.String(table.target));
    return out.Take();
}

std::optional<ShaderConstantTableData> ReadConstantTable(const BYTE* data, size_t size)
{
    const Reader in(data, size);
    // The null test comes first; the Reader above has only stored the pointer so far.
    if (data == nullptr || !in.Fits(0, kHeaderSize) || in.Dword(0) != kHeaderSize)
        return std::nullopt;
    ShaderConstantTableData table;
    const auto creator = in.String(in.Dword(4));
    const auto target = in.String(in.Dword(24));
    if (!creator || !target)
        return std::nullopt;
    table.creator = *creator;
    table.target = *target;
    table.version = in.Dword(8);
    const DWORD count = in.Dword(12);
    const DWORD infoStart = in.Dword(16);
    // Comparing with the quotient first bounds `count` by the data size, so the product in the
    // second test cannot overflow.
    if (count > size / kInfoSize || !in.Fits(infoStart, static_cast<size_t>(count) * kInfoSize))
        return std::nullopt;
    // One reader serves the whole loop, which makes its budget a limit for the table.
    TypeReader types(in, size);
    size_t structEntries = 0;
    for (DWORD i = 0; i < count; ++i) {
        const size_t info = infoStart + static_cast<size_t>(i) * kInfoSize;
        const auto name = in.String(in.Dword(info));
        if (!name)
            return std::nullopt;
        ShaderConstant c;
        c.name = *name;
        // The mask leaves 0 to 3, the four register sets.
        c.registerSet = static_cast<D3DXREGISTER_SET>(in.Word(info + 4) & 3);
        c.registerIndex = in.Word(info + 6);
        // Taken from the record as it stands, while the counts of members are derived from their
        // types.
        c.registerCount = in.Word(info + 8);
        if (!types.Read(in.Dword(info + 12), c, 0))
            return std::nullopt;
        if (!c.members.empty()) {
            // Capped one above the limit, so that a structure that is too large still shows as
            // exceeding it.
            structEntries += EntryCount(c, kMaxStructEntries + 1);
            if (structEntries > kMaxStructEntries)
                return std::nullopt;
        }
        table.constants.push_back(std::move(c));
    }
    return table;
}

std::optional<ShaderConstantTableData> FindConstantTable(const DWORD* code, size_t tokenCount)
{
    if (code == nullptr)
        return std::nullopt;
    // With no matching block the bytes are empty, fail the header test in ReadConstantTable and
    // give no table.
    const std::vector<BYTE> bytes = ShaderTokens::CollectCommentBlocks(code, tokenCount, kCtab);
    return ReadConstantTable(bytes.data(), bytes.size());
}

} // namespace Platform
