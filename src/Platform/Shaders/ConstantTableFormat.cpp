// Writing and reading the 'CTAB' data of compiled shader code.
#include "Platform/Shaders/ConstantTable.h"

#include "Platform/Shaders/ShaderTokensComments.h"

#include <cstring>

namespace Platform {
namespace {

constexpr DWORD kHeaderSize = 28;
constexpr DWORD kInfoSize = 20;
constexpr DWORD kTypeSize = 16;
constexpr DWORD kCtab = ShaderTokens::FourCC('C', 'T', 'A', 'B');

class Writer {
public:
    DWORD Offset() const { return static_cast<DWORD>(m_bytes.size()); }
    void Dword(DWORD value) { Append(&value, 4); }
    void Word(WORD value) { Append(&value, 2); }
    DWORD String(const std::string& text)
    {
        const DWORD offset = Offset();
        Append(text.c_str(), text.size() + 1);
        while (m_bytes.size() % 4 != 0)
            m_bytes.push_back(0);
        return offset;
    }
    void PatchDword(DWORD offset, DWORD value) { std::memcpy(&m_bytes[offset], &value, 4); }
    std::vector<BYTE> Take() { return std::move(m_bytes); }

private:
    void Append(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const BYTE*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    std::vector<BYTE> m_bytes;
};

class Reader {
public:
    Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool Fits(size_t offset, size_t size) const { return offset <= m_size && size <= m_size - offset; }
    DWORD Dword(size_t offset) const
    {
        DWORD value = 0;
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

    const DWORD typesStart = kHeaderSize + count * kInfoSize;
    for (DWORD i = 0; i < count; ++i) {
        const ShaderConstant& c = table.constants[i];
        out.Dword(0); // name, patched below
        out.Word(static_cast<WORD>(c.registerSet));
        out.Word(static_cast<WORD>(c.registerIndex));
        out.Word(static_cast<WORD>(c.registerCount));
        out.Word(0);
        out.Dword(typesStart + i * kTypeSize);
        out.Dword(0); // no default value
    }
    for (const ShaderConstant& c : table.constants) {
        out.Word(static_cast<WORD>(c.parameterClass));
        out.Word(static_cast<WORD>(c.type));
        out.Word(static_cast<WORD>(c.rows));
        out.Word(static_cast<WORD>(c.columns));
        out.Word(static_cast<WORD>(c.elements));
        out.Word(0);
        out.Dword(0);
    }
    for (DWORD i = 0; i < count; ++i)
        out.PatchDword(kHeaderSize + i * kInfoSize, out.String(table.constants[i].name));
    out.PatchDword(4, out.String(table.creator));
    out.PatchDword(24, out.String(table.target));
    return out.Take();
}

std::optional<ShaderConstantTableData> ReadConstantTable(const BYTE* data, size_t size)
{
    const Reader in(data, size);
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
    if (count > size / kInfoSize || !in.Fits(infoStart, static_cast<size_t>(count) * kInfoSize))
        return std::nullopt;
    for (DWORD i = 0; i < count; ++i) {
        const size_t info = infoStart + static_cast<size_t>(i) * kInfoSize;
        const DWORD typeOffset = in.Dword(info + 12);
        const auto name = in.String(in.Dword(info));
        if (!name || !in.Fits(typeOffset, kTypeSize))
            return std::nullopt;
        ShaderConstant c;
        c.name = *name;
        c.registerSet = static_cast<D3DXREGISTER_SET>(in.Word(info + 4) & 3);
        c.registerIndex = in.Word(info + 6);
        c.registerCount = in.Word(info + 8);
        c.parameterClass = static_cast<D3DXPARAMETER_CLASS>(in.Word(typeOffset) % 6);
        c.type = static_cast<D3DXPARAMETER_TYPE>(in.Word(typeOffset + 2) % 17);
        c.rows = in.Word(typeOffset + 4);
        c.columns = in.Word(typeOffset + 6);
        c.elements = in.Word(typeOffset + 8);
        table.constants.push_back(std::move(c));
    }
    return table;
}

std::optional<ShaderConstantTableData> FindConstantTable(const DWORD* code, size_t tokenCount)
{
    if (code == nullptr)
        return std::nullopt;
    const std::vector<BYTE> bytes = ShaderTokens::CollectCommentBlocks(code, tokenCount, kCtab);
    return ReadConstantTable(bytes.data(), bytes.size());
}

} // namespace Platform
