/*
 * Keeps registry keys and values in memory as a tree and turns that tree into line-based text and
 * back. Lookups ignore letter case, while a name keeps the spelling it was first created with.
 * Saving walks the tree depth first through WriteKey; ParseRegistry reads such lines and rebuilds
 * the tree with KeyAt and SetValue. SetValue and DeleteValue also maintain the write count, so
 * loading a value counts as a write until the saved count replaces it.
 */
#include "Platform/Registry/RegistryTree.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Platform {

namespace {

constexpr std::string_view kHeader = "glimm-registry 1";
constexpr char kHexDigits[] = "0123456789abcdef";

char LowerAscii(char c)
{
    // The cast is needed because std::tolower is undefined for negative values other than EOF, and
    // a plain char above 0x7F may be negative.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// A token that holds any bytes and no blank: "=" then the bytes, with "%XX" for
// every byte outside the printable range and for "%" itself. "=" alone is empty.
std::string EscapeToken(std::string_view bytes)
{
    std::string token = "=";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Blanks and line feeds must be escaped, since SplitTokens and ParseRegistry cut the text
        // at them. For example, "a b%" becomes "=a%20b%25".
        if (byte > 0x20 && byte < 0x7F && c != '%') {
            token += c;
        } else {
            token += '%';
            token += kHexDigits[byte >> 4];
            token += kHexDigits[byte & 15];
        }
    }
    return token;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> UnescapeToken(std::string_view token)
{
    // The required "=" keeps an empty name or empty data distinct from the empty token that two
    // blanks in a row produce.
    if (token.empty() || token[0] != '=')
        return std::nullopt;
    std::string bytes;
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] != '%') {
            bytes += token[i];
            continue;
        }
        // Both hex digits must lie inside the token: "=%4" has size 3, so at i = 1 the test 3 >= 3
        // rejects it, while "=%41" passes and gives "A".
        if (i + 2 >= token.size())
            return std::nullopt;
        const int high = HexValue(token[i + 1]);
        const int low = HexValue(token[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return bytes;
}

// Two blanks in a row give an empty token, and an empty line gives one empty token. The result is
// therefore never empty, which lets ParseRegistry read tokens[0] unchecked. The views point into
// the caller's text and must not outlive it.
std::vector<std::string_view> SplitTokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t start = 0;
    while (start <= line.size()) {
        const size_t end = std::min(line.find(' ', start), line.size());
        tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

void WriteKey(std::ostringstream& out, const RegistryKey& key, std::vector<std::string>& path)
{
    out << "key";
    for (const std::string& part : path)
        out << ' ' << EscapeToken(part);
    out << '\n';
    for (const RegistryValue& value : key.values)
        out << "value " << value.type << ' ' << EscapeToken(value.name) << ' ' << EscapeToken(value.data)
            << '\n';
    // This line has to follow the values. Reading them back raises the count by one per value, and
    // the saved number then overwrites it: a value set twice loads as 1, then becomes 2.
    if (key.valueWrites != 0)
        out << "writes " << key.valueWrites << '\n';
    for (const auto& [lookupName, subKey] : key.subKeys) {
        // One path vector serves the whole recursion, so each push is undone after the sub key is
        // written. The stored name is used, which keeps its spelling.
        path.push_back(subKey.name);
        WriteKey(out, subKey, path);
        path.pop_back();
    }
}

// Finds or creates the key at a path while parsing; parents come before children.
RegistryKey& KeyAt(RegistryKey& root, const std::vector<std::string>& path)
{
    RegistryKey* key = &root;
    for (const std::string& part : path) {
        // An existing key that differs only in case is reused and keeps its first spelling. Map
        // nodes do not move, so the returned reference stays valid while other keys are added.
        auto [it, inserted] = key->subKeys.try_emplace(part);
        if (inserted)
            it->second.name = part;
        key = &it->second;
    }
    return *key;
}

} // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test must come first, because this form of std::equal reads as many characters from
    // b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

RegistryKey* RegistryKey::FindSubKey(const std::string& subKeyName)
{
    const auto found = subKeys.find(subKeyName);
    return found == subKeys.end() ? nullptr : &found->second;
}

const RegistryKey* RegistryKey::FindSubKey(const std::string& subKeyName) const
{
    const auto found = subKeys.find(subKeyName);
    return found == subKeys.end() ? nullptr : &found->second;
}

// An empty path gives this key itself.
RegistryKey* RegistryKey::Find(const std::vector<std::string>& path)
{
    RegistryKey* key = this;
    for (const std::string& part : path) {
        key = key->FindSubKey(part);
        if (key == nullptr)
            return nullptr;
    }
    return key;
}

const RegistryKey* RegistryKey::Find(const std::vector<std::string>& path) const
{
    // Casting const away is fine here because the other overload changes nothing; the result
    // becomes const again on return.
    return const_cast<RegistryKey*>(this)->Find(path);
}

// The pointer refers into the values vector, so adding or deleting a value can invalidate it.
RegistryValue* RegistryKey::FindValue(std::string_view valueName)
{
    const auto found = std::find_if(values.begin(), values.end(), [&](const RegistryValue& value) {
        return EqualsIgnoringCase(value.name, valueName);
    });
    return found == values.end() ? nullptr : &*found;
}

const RegistryValue* RegistryKey::FindValue(std::string_view valueName) const
{
    return const_cast<RegistryKey*>(this)->FindValue(valueName);
}

void RegistryKey::SetValue(std::string_view valueName, DWORD type, std::string data)
{
    // Overwriting keeps the value's position and the spelling of its name; only type and data
    // change.
    if (RegistryValue* existing = FindValue(valueName)) {
        existing->type = type;
        existing->data = std::move(data);
    } else {
        values.push_back(RegistryValue{std::string(valueName), type, std::move(data)});
    }
    ++valueWrites;
}

bool RegistryKey::DeleteValue(std::string_view valueName)
{
    const auto found = std::find_if(values.begin(), values.end(), [&](const RegistryValue& value) {
        return EqualsIgnoringCase(value.name, valueName);
    });
    // Deleting a missing value is no write, so the count stays as it is.
    if (found == values.end())
        return false;
    values.erase(found);
    ++valueWrites;
    return true;
}

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        // Leading, trailing and doubled backslashes add nothing, and an empty path gives an empty
        // list, which Find resolves to the starting key.
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string SerializeRegistry(const RegistryKey& root)
{
    std::ostringstream out;
    out << kHeader << '\n';
    std::vector<std::string> path;
    WriteKey(out, root, path);
    return out.str();
}

std::optional<RegistryKey> ParseRegistry(std::string_view text)
{
    RegistryKey root;
    RegistryKey* current = nullptr;
    bool headerSeen = false;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a line feed is accepted: find returns npos, which is cut down to the
        // text's size.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!headerSeen) {
            if (line != kHeader)
                return std::nullopt;
            headerSeen = true;
            continue;
        }
        const std::vector<std::string_view> tokens = SplitTokens(line);
        if (tokens[0] == "key") {
            std::vector<std::string> path;
            for (size_t i = 1; i < tokens.size(); ++i) {
                std::optional<std::string> part = UnescapeToken(tokens[i]);
                // SplitKeyPath never yields an empty name or one with a backslash, so such a key
                // could not be reached by path.
                if (!part || part->empty() || part->find('\\') != std::string::npos)
                    return std::nullopt;
                path.push_back(std::move(*part));
            }
            // A bare "key" line has an empty path and selects the root. The lines that follow
            // apply to this key until the next "key" line.
            current = &KeyAt(root, path);
        } else if (tokens[0] == "value" && tokens.size() == 4 && current != nullptr) {
            DWORD type = 0;
            std::istringstream typeText{std::string(tokens[1])};
            std::optional<std::string> name = UnescapeToken(tokens[2]);
            std::optional<std::string> data = UnescapeToken(tokens[3]);
            if (!(typeText >> type) || !name || !data)
                return std::nullopt;
            current->SetValue(*name, type, std::move(*data));
        } else if (tokens[0] == "writes" && tokens.size() == 2 && current != nullptr) {
            std::istringstream countText{std::string(tokens[1])};
            if (!(countText >> current->valueWrites))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Empty text ends up here, so it counts as unreadable rather than as an empty registry.
    if (!headerSeen)
        return std::nullopt;
    return root;
}

} // namespace Platform
