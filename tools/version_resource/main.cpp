// Writes a program's version resource: a VS_VERSIONINFO block with the fixed file
// information and a VarFileInfo\Translation (US English, Unicode).
//
//   glimm_version_resource <output file> <major.minor.patch.build>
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

// A block: length, value length, type, key, value, children. type 0 = binary.
std::vector<uint8_t> MakeBlock(const std::string& key, const std::vector<uint8_t>& value,
                               const std::vector<uint8_t>& children)
{
    std::vector<uint8_t> block;
    Put16(block, 0); // length, filled below
    Put16(block, static_cast<uint16_t>(value.size()));
    Put16(block, 0);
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

} // namespace

int main(int argc, char** argv)
{
    unsigned major = 0, minor = 0, patch = 0, build = 0;
    if (argc != 3 || std::sscanf(argv[2], "%u.%u.%u.%u", &major, &minor, &patch, &build) < 2) {
        std::fprintf(stderr, "usage: glimm_version_resource <output> <major.minor[.patch[.build]]>\n");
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
    Put16(translation, 0x0409);
    Put16(translation, 1200);
    std::vector<uint8_t> children = MakeBlock("Translation", translation, {});
    children = MakeBlock("VarFileInfo", {}, children);
    const std::vector<uint8_t> root = MakeBlock("VS_VERSION_INFO", fixed, children);

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(root.data()), static_cast<std::streamsize>(root.size()));
    return file ? 0 : 1;
}
