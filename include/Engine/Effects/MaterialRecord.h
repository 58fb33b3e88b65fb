// A material and its texture maps as a scene describes them, in the engine's own terms.
// The scene library turns its file records into these (Engine/Scene/MaterialFromRecord.h);
// materials and maps are built from them without knowing the scene's file format.
#pragma once

#include "Platform/D3D9.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MapRecord {
    std::string typeName; // the slot's scene name: "Diffuse", "Alpha", ...
    uint32_t addressModes = 0;
    uint32_t texCoordChannel = 0;
    int32_t width = 0; // 0: the image's own size
    int32_t height = 0;
    std::vector<std::string> textures;
};

struct MaterialRecord {
    std::string name;
    D3DMATERIAL9 colours{};
    int32_t alphaRef = 0;
    bool twoSided = false;
    std::optional<std::string> metadata; // JSON text
    std::vector<MapRecord> maps;
};

// The images a scene carries: the bytes of an image by name; null when it has none of
// that name (the map then reads the main storage's file).
class MapImageSource {
public:
    virtual const std::string* FindImage(const std::string& name) const = 0;

protected:
    ~MapImageSource() = default;
};
