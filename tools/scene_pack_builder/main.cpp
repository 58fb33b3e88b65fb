// The scene-pack builder: writes one scene pack from a JSON description.
//
//   glimm_scene_pack_builder <description.json> <pack>
//
// The description is the pack's Scene message (see PackDescription.h) with these
// options beside its fields, for malformed packs:
//   "partial": true    write even when required fields are missing;
//   "raw": "<hex>"     write exactly these bytes instead of a message;
//   "truncate": n      keep only the first n bytes of the encoding;
//   "append": "<hex>"  add these bytes after the encoding.
// The same description always gives the same bytes.
#include "PackDescription.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

const char* const kOptions[] = {"partial", "raw", "truncate", "append"};

std::string HexBytes(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string Encode(nlohmann::json description, const std::filesystem::path& folder)
{
    if (description.contains("raw"))
        return HexBytes(description.at("raw").get<std::string>());
    const bool partial = description.value("partial", false);
    const nlohmann::json options = description;
    for (const char* option : kOptions)
        description.erase(option);

    ScenePack::Scene scene;
    ScenePackBuilder::FillMessage(description, scene, folder);
    if (!partial && !scene.IsInitialized())
        throw std::runtime_error("required fields missing: " + scene.InitializationErrorString() +
                                 " (set \"partial\" for a malformed pack)");
    std::string bytes = scene.SerializePartialAsString();
    if (options.contains("truncate"))
        bytes.resize(std::min(bytes.size(), options.at("truncate").get<size_t>()));
    if (options.contains("append"))
        bytes += HexBytes(options.at("append").get<std::string>());
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: glimm_scene_pack_builder <description.json> <pack>\n";
        return 2;
    }
    const std::filesystem::path source = argv[1];
    try {
        std::ifstream input(source);
        if (!input)
            throw std::runtime_error("cannot read the description");
        const std::string bytes = Encode(nlohmann::json::parse(input), source.parent_path());
        std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
        output.write(bytes.data(), std::streamsize(bytes.size()));
        if (!output)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::cerr << source.string() << ": " << error.what() << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
