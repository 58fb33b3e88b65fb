// Writes a program's version resource: a VS_VERSIONINFO block with the fixed file
// information, the given texts in a StringFileInfo table (US English, Unicode) and a
// VarFileInfo\Translation naming that table.
//
//   glimm_version_resource <output file> <major.minor.patch.build> [Name=text ...]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, static_cast<uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<uint16_t>(value >> 16));
}

void Align(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

constexpr uint16_t kBinary = 0;
constexpr uint16_t kText = 1;
constexpr uint16_t kUsEnglish = 0x0409;
constexpr uint16_t kUnicode = 1200;
constexpr const char* kStringTableKey = "040904b0"; // US English, Unicode

// A block: length, value length, type, key, value, children. A text's value length
// counts its UTF-16 characters (the terminating zero included), a binary's its bytes.
std::vector<uint8_t> MakeBlock(const std::string& key, const std::vector<uint8_t>& value,
                               const std::vector<uint8_t>& children, uint16_t type = kBinary)
{
    std::vector<uint8_t> block;
    Put16(block, 0); // length, filled below
    Put16(block, static_cast<uint16_t>(type == kText ? value.size() / 2 : value.size()));
    Put16(block, type);
    for (const char c : key)
        Put16(block, static_cast<uint16_t>(c));
    Put16(block, 0);
    Align(block);
    block.insert(block.end(), value.begin(), value.end());
    Align(block);
    block.insert(block.end(), children.begin(), children.end());
    const auto length = static_cast<uint16_t>(block.size());
    block[0] = static_cast<uint8_t>(length & 0xFF);
    block[1] = static_cast<uint8_t>(length >> 8);
    return block;
}

// The texts are ASCII, so each byte is one UTF-16 character.
std::vector<uint8_t> Utf16(const std::string& text)
{
    std::vector<uint8_t> out;
    for (const char c : text)
        Put16(out, static_cast<uint16_t>(static_cast<unsigned char>(c)));
    Put16(out, 0);
    return out;
}

// StringFileInfo\040904b0 with one String per "Name=text" argument; empty without any.
bool StringFileInfo(int count, char** pairs, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> strings;
    for (int i = 0; i < count; ++i) {
        const std::string pair = pairs[i];
        const size_t equals = pair.find('=');
        if (equals == std::string::npos || equals == 0)
            return false;
        const std::vector<uint8_t> entry =
            MakeBlock(pair.substr(0, equals), Utf16(pair.substr(equals + 1)), {}, kText);
        strings.insert(strings.end(), entry.begin(), entry.end());
        Align(strings);
    }
    if (count > 0)
        out = MakeBlock("StringFileInfo", {}, MakeBlock(kStringTableKey, {}, strings, kText), kText);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned major = 0, minor = 0, patch = 0, build = 0;
    std::vector<uint8_t> children;
    if (argc < 3 || std::sscanf(argv[2], "%u.%u.%u.%u", &major, &minor, &patch, &build) < 2 ||
        !StringFileInfo(argc - 3, argv + 3, children)) {
        std::fprintf(
            stderr, "usage: glimm_version_resource <output> <major.minor[.patch[.build]]> [Name=text ...]\n");
        return 2;
    }
    std::vector<uint8_t> fixed;
    Put32(fixed, 0xFEEF04BD); // signature
    Put32(fixed, 0x00010000); // structure version
    Put32(fixed, (major << 16) | minor);
    Put32(fixed, (patch << 16) | build);
    Put32(fixed, (major << 16) | minor);
    Put32(fixed, (patch << 16) | build);
    Put32(fixed, 0x3F);       // flags mask
    Put32(fixed, 0);          // flags
    Put32(fixed, 0x00040004); // NT, 32-bit Windows
    Put32(fixed, 1);          // application
    Put32(fixed, 0);          // subtype
    Put32(fixed, 0);          // date
    Put32(fixed, 0);

    std::vector<uint8_t> translation;
    Put16(translation, kUsEnglish);
    Put16(translation, kUnicode);
    const std::vector<uint8_t> variables =
        MakeBlock("VarFileInfo", {}, MakeBlock("Translation", translation, {}));
    Align(children);
    children.insert(children.end(), variables.begin(), variables.end());
    const std::vector<uint8_t> root = MakeBlock("VS_VERSION_INFO", fixed, children);

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(root.data()), static_cast<std::streamsize>(root.size()));
    return file ? 0 : 1;
}
