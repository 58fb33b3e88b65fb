#include "App/ObjectNameLists.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/StringsFile.h"

#include <regex>

namespace {

// No list needs a longer line, and the expression compiler recurses once per group
// or alternative, so a line of unbounded length could exhaust the stack.
constexpr size_t kLongestLine = 1024;

} // namespace

std::vector<GeomObject*> GeometryObjects(const Scene& scene)
{
    std::vector<GeomObject*> objects;
    scene.ForEachObject(".*", [&objects](Object* object) {
        if (object != nullptr && object->GetType() == Object::kTypeGeomObject)
            objects.push_back(static_cast<GeomObject*>(object));
    });
    return objects;
}

void AppendObjectsNamedByLine(const std::string& line, const std::string& fileName,
                              const std::vector<GeomObject*>& objects, std::vector<GeomObject*>& found)
{
    if (line.size() > kLongestLine) {
        LogPrintf("Error: a line of %zu characters in \"%s\" is longer than %zu; it names nothing.\n",
                  line.size(), fileName.c_str(), kLongestLine);
        return;
    }
    std::regex pattern;
    try {
        pattern.assign(line, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        // The lists can be overridden from outside; one bad line costs only itself.
        LogPrintf("Error: bad regular expression \"%s\" in \"%s\".\n", line.c_str(), fileName.c_str());
        return;
    }
    for (GeomObject* object : objects)
        if (std::regex_match(object->GetName(), pattern))
            found.push_back(object);
}

std::vector<GeomObject*> FindObjectsByNameList(const std::string& fileName, const Scene& scene)
{
    std::vector<GeomObject*> found;
    const std::vector<std::string> lines = LoadStringsFile(fileName.c_str());
    if (lines.empty())
        return found;
    const std::vector<GeomObject*> objects = GeometryObjects(scene);
    for (const std::string& line : lines)
        AppendObjectsNamedByLine(line, fileName, objects, found);
    return found;
}
