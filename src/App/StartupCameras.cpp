/*
 * Turns the lines of a text file into a list of scene cameras, using each line as a regular
 * expression on camera names. The lines are read first, and the scene is walked once, only when
 * there are lines, so that each line is tested against the same camera list.
 */
#include "App/StartupCameras.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/StringsFile.h"

#include <regex>
#include <string>

namespace {

constexpr const char* kStartupCameraList = "startup_cameras.txt";

std::vector<Camera*> SceneCameras(const Scene& scene)
{
    std::vector<Camera*> cameras;
    // The walk can meet objects of other types, so the type test is what makes the cast valid.
    scene.ForEachObject(".*", [&cameras](Object* object) {
        if (object != nullptr && object->GetType() == Object::kTypeCamera)
            cameras.push_back(static_cast<Camera*>(object));
    });
    return cameras;
}

} // namespace

std::vector<Camera*> LoadStartupCameras(const Scene& scene)
{
    std::vector<Camera*> found;
    const std::vector<std::string> lines = LoadStringsFile(kStartupCameraList);
    if (lines.empty())
        return found;
    const std::vector<Camera*> cameras = SceneCameras(scene);
    for (const std::string& line : lines) {
        std::regex pattern;
        try {
            pattern.assign(line, std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            // The list can be overridden from outside; one bad line costs only itself.
            LogPrintf("Error: bad regular expression \"%s\" in \"%s\".\n", line.c_str(), kStartupCameraList);
            continue;
        }
        // The pattern must cover the full name: "Cam1" does not pick "Cam10", but "Cam1.*" picks
        // both.
        for (Camera* camera : cameras)
            if (std::regex_match(camera->GetName(), pattern))
                found.push_back(camera);
    }
    return found;
}
