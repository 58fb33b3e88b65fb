// Saving the settings tree to a registry key and loading it back.
#include "Engine/Utils/Settings/Node.h"

#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Name and data buffers of the enumeration: longer names and values are skipped.
constexpr DWORD kEnumBufferSize = 2048;
constexpr DWORD kClassBufferSize = 200;

// A key this tree opened, closed on every way out.
class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    HKEY* Out() { return &m_hKey; }
    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

// The registry text of an entry, or nothing for entries that are not stored.
std::optional<std::string> FormatEntry(const NodeValue& value)
{
    const unsigned kind = static_cast<unsigned>(value.GetKind());
    switch (value.GetKind()) {
    case NodeValue::KIND_FLOAT: {
        const double number = value.GetFloat();
        const int length = std::snprintf(nullptr, 0, "%u: %f", kind, number);
        std::string text(static_cast<size_t>(length), '\0');
        std::snprintf(text.data(), text.size() + 1, "%u: %f", kind, number);
        return text;
    }
    case NodeValue::KIND_INT:
        return std::to_string(kind) + ": " + std::to_string(value.GetInt());
    case NodeValue::KIND_STRING:
        if (value.GetString().empty())
            return std::nullopt;
        return std::to_string(kind) + ": " + value.GetString();
    default:
        return std::nullopt;
    }
}

// A number read as scanf's %f does; nothing when the text does not begin with one.
std::optional<float> ParseFloat(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float number = std::strtof(begin, &end);
    if (end == begin)
        return std::nullopt;
    return number;
}

// A number read as scanf's %i does: "0x" reads hexadecimal, a leading "0" octal.
// Nothing when the text does not begin with a number or it does not fit 32 bits.
std::optional<int> ParseInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(begin, &end, 0);
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

// The entry a stored text stands for: "<kind>: <value>", the value ending at the
// first tab. Texts of another form, of another kind or with an unreadable number
// give nothing.
std::optional<NodeValue> ParseEntry(std::string_view data)
{
    if (data.size() < 3 || data[1] != ':' || data[2] != ' ')
        return std::nullopt;
    std::string text(data.substr(3));
    text.resize(std::min(text.find('\t'), text.size()));
    switch (data[0]) {
    case '1':
        if (auto number = ParseFloat(text))
            return NodeValue(*number);
        return std::nullopt;
    case '2':
        if (auto number = ParseInt(text))
            return NodeValue(*number);
        return std::nullopt;
    case '3':
        return NodeValue(std::move(text));
    default:
        return std::nullopt;
    }
}

} // namespace

bool Node::Save(HKEY rootKey, const std::string& subKeyPath) const
{
    ScopedKey key;
    char noClass[] = "";
    if (RegCreateKeyExA(rootKey, subKeyPath.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE,
                        WithView(KEY_SET_VALUE), nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    for (const auto& [name, value] : m_Entries) {
        if (const Node* subTree = value.GetSubTree()) {
            if (!subTree->Save(key.Get(), name))
                return false;
            continue;
        }
        const std::optional<std::string> text = FormatEntry(value);
        if (!text)
            continue;
        // The text is stored without a terminating zero; the settings program reads it so.
        if (RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text->data()),
                           static_cast<DWORD>(text->size())) != ERROR_SUCCESS)
            return false;
    }
    RegFlushKey(key.Get());
    return true;
}

bool Node::Load(HKEY rootKey, const std::string& subKeyPath)
{
    ScopedKey key;
    if (RegOpenKeyExA(rootKey, subKeyPath.c_str(), 0, WithView(KEY_READ), key.Out()) != ERROR_SUCCESS)
        return false;
    char className[kClassBufferSize] = {};
    DWORD classLength = kClassBufferSize;
    DWORD subKeyCount = 0, maxSubKeyLength = 0, maxClassLength = 0, valueCount = 0, maxValueNameLength = 0,
          maxValueLength = 0, securityDescriptorSize = 0;
    if (RegQueryInfoKeyA(key.Get(), className, &classLength, nullptr, &subKeyCount, &maxSubKeyLength,
                         &maxClassLength, &valueCount, &maxValueNameLength, &maxValueLength,
                         &securityDescriptorSize, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    LoadSubKeys(key.Get(), ok);
    if (!ok)
        return false;
    LoadValues(key.Get(), valueCount);
    return true;
}

// Every sub key becomes a sub-tree of the same name, replacing an entry of another kind.
// Names are taken as they stand, not as paths.
void Node::LoadSubKeys(HKEY key, bool& ok)
{
    std::vector<char> name(kEnumBufferSize);
    for (DWORD index = 0; RegEnumKeyA(key, index, name.data(), kEnumBufferSize) == ERROR_SUCCESS; ++index) {
        NodeValue& entry = m_Entries[name.data()];
        if (entry.GetKind() != NodeValue::KIND_SUBTREE)
            entry = NodeValue(std::make_unique<Node>());
        if (!entry.GetSubTree()->Load(key, name.data())) {
            ok = false;
            return;
        }
    }
}

// Every value whose text reads as an entry replaces the entry of its name; a replaced
// sub-tree is freed.
void Node::LoadValues(HKEY key, DWORD valueCount)
{
    std::vector<char> name(kEnumBufferSize);
    std::vector<BYTE> data(kEnumBufferSize);
    for (DWORD index = 0; index < valueCount; ++index) {
        DWORD nameLength = kEnumBufferSize;
        DWORD dataSize = kEnumBufferSize;
        if (RegEnumValueA(key, index, name.data(), &nameLength, nullptr, nullptr, data.data(), &dataSize) !=
            ERROR_SUCCESS)
            continue;
        // The text ends at the stored size or at a zero inside it, whichever comes first.
        std::string_view text(reinterpret_cast<const char*>(data.data()),
                              std::min(dataSize, kEnumBufferSize));
        text = text.substr(0, text.find('\0'));
        if (std::optional<NodeValue> value = ParseEntry(text))
            m_Entries[std::string(name.data(), nameLength)] = std::move(*value);
    }
}
