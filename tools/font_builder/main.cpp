// glimm_font_builder <font.ttf> <output.fnt> <latin|cyrillic> <line height> <texture size> <kerning pairs>
//
// Renders the characters 32-126 and 192-255 of the code page (Windows-1252 for latin,
// Windows-1251 for cyrillic) from a TrueType font into a binary "fnt0" bitmap font:
// cells as high as the line, a square white texture with the coverage in alpha, and at
// most <kerning pairs> of the font's strongest kerning pairs, clamped to -5..3 pixels.
#include "FntWriter.h"
#include "FontRasterizer.h"

#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace FontBuilder;

namespace {

uint32_t ParseCount(const char* text, const char* what)
{
    size_t used = 0;
    const unsigned long value = std::stoul(text, &used);
    if (text[used] != '\0' || value > 65536)
        throw std::invalid_argument(std::string("bad ") + what + ": " + text);
    return static_cast<uint32_t>(value);
}

// Writes next to the target and renames, so an interrupted build leaves no half file.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error(temporary.string() + ": cannot write");
    }
    fs::rename(temporary, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7) {
        std::cerr << "usage: glimm_font_builder <font.ttf> <output.fnt> <latin|cyrillic> <line height> "
                     "<texture size> <kerning pairs>\n";
        return 2;
    }
    try {
        RasterizerOptions options;
        options.lineHeight = ParseCount(argv[4], "line height");
        options.textureSize = ParseCount(argv[5], "texture size");
        options.kerningLimit = ParseCount(argv[6], "kerning pair count");
        const FontImage font = RasterizeFont(argv[1], CharacterSet(argv[3]), options);
        const fs::path output = argv[2];
        if (output.has_parent_path())
            fs::create_directories(output.parent_path());
        WriteFile(output, WriteFnt(font));
    } catch (const std::exception& error) {
        std::cerr << "glimm_font_builder: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
