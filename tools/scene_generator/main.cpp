// The built-in scene's generator: reads the layout file and writes, per scene pack, a
// description in the pack builder's format into the output folder. Content outside the
// engine's model (a name twice, a mesh too big for 16-bit indices, a ride of zero length,
// keys off the frame grid) fails the build with a message.
#include "Creatures.h"
#include "MainScene.h"
#include "SceneImages.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

namespace fs = std::filesystem;

bool WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return bool(file);
}

bool WritePack(const fs::path& folder, const std::string& name, const SceneGen::SceneModel& model,
               std::vector<std::string> faults)
{
    for (const std::string& fault : model.Check())
        faults.push_back(fault);
    for (const std::string& fault : faults)
        std::cerr << "scene generator: " << name << ": " << fault << "\n";
    if (!faults.empty())
        return false;
    if (!WriteText(folder / (name + ".json"), model.Write())) {
        std::cerr << "scene generator: cannot write " << (folder / (name + ".json")).string() << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: glimm_scene_generator <layout.json> <output folder>\n";
        return 2;
    }
    nlohmann::json layout;
    try {
        std::ifstream file(argv[1]);
        layout = nlohmann::json::parse(file);
    } catch (const std::exception& error) {
        std::cerr << "scene generator: cannot read the layout " << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    const fs::path folder = argv[2];
    fs::create_directories(folder);
    try {
        std::vector<std::string> faults;
        // The images first: the packs embed some of them.
        SceneGen::WriteSceneImages(layout, folder, faults);
        SceneGen::SceneModel main = SceneGen::BuildMainScene(layout, folder, faults);
        if (!WritePack(folder, "GlimmWyldra", main, faults) ||
            !WritePack(folder, "units_moth", SceneGen::BuildMoths(layout), {}) ||
            !WritePack(folder, "Unit", SceneGen::BuildCharacters(layout), {}) ||
            !WritePack(folder, "Bug", SceneGen::BuildBugs(layout), {}))
            return 1;
    } catch (const std::exception& error) {
        std::cerr << "scene generator: the layout lacks a value: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
