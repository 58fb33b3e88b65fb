// Writes small procedural test images from a JSON description:
//
//   glimm_texture_generator <description.json> <folder>
//
// The description is {"images": [entry, ...]}; each entry names its "file" (.tga, .bmp,
// .jpg or .dds), its "kind" (solid, checker, stripes, spot, blades, normal) with the kind's
// keys (see Recipes.cpp), "width" and "height" (default 64), for JPEG "quality"
// (default 90), and for DDS "cube": true to write six faces, each tinted by the
// matching colour of "faceTints" when it is given. The file name must stay inside the
// folder.
#include "Recipes.h"
#include "Writers.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// A plain file name: no folder parts, so nothing is written outside the output folder.
std::filesystem::path SafeFileName(const std::string& name)
{
    const std::filesystem::path path(name);
    if (name.empty() || path.has_parent_path() || path.is_absolute() || name == "." || name == "..")
        throw std::runtime_error("\"file\" must be a plain file name: " + name);
    return path;
}

Image Tinted(const Image& image, const Rgba& tint)
{
    Image out = image;
    for (Rgba& p : out.pixels) {
        p.r = static_cast<uint8_t>(p.r * tint.r / 255);
        p.g = static_cast<uint8_t>(p.g * tint.g / 255);
        p.b = static_cast<uint8_t>(p.b * tint.b / 255);
    }
    return out;
}

bool WriteEntry(const nlohmann::json& entry, const std::filesystem::path& folder)
{
    const std::filesystem::path file = SafeFileName(entry.at("file").get<std::string>());
    const Image image = MakeImage(entry);
    const std::string extension = file.extension().string();
    const std::filesystem::path path = folder / file;
    if (extension == ".tga")
        return WriteTga(path, image);
    if (extension == ".bmp")
        return WriteBmp(path, image);
    if (extension == ".jpg" || extension == ".jpeg")
        return WriteJpeg(path, image, entry.value("quality", 90));
    if (extension == ".dds") {
        if (!entry.value("cube", false))
            return WriteDds(path, {image});
        std::vector<Image> faces;
        for (int face = 0; face < 6; ++face)
            faces.push_back(
                entry.contains("faceTints") ? Tinted(image, ParseColor(entry["faceTints"].at(face))) : image);
        return WriteDds(path, faces);
    }
    throw std::runtime_error("unknown image file type: " + file.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description.json> <folder>\n", argv[0]);
        return 2;
    }
    try {
        std::ifstream input(argv[1]);
        if (!input)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const nlohmann::json description = nlohmann::json::parse(input);
        const std::filesystem::path folder(argv[2]);
        std::filesystem::create_directories(folder);
        for (const nlohmann::json& entry : description.at("images"))
            if (!WriteEntry(entry, folder))
                throw std::runtime_error("cannot write " + entry.at("file").get<std::string>());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
