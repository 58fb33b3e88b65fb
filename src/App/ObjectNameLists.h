// Object-name lists: small text files beside the scene data that pick scene objects,
// one regular expression (ECMAScript, case-sensitive) a line, each matched against
// whole object names.
#pragma once

#include <string>
#include <vector>

class GeomObject;
class Scene;

// The geometry objects of the scene named by the list file of the main storage: for
// every line in file order, every geometry object whose whole name matches, in name
// order. An object named by several lines comes once per line. A missing file gives
// nothing (the strings file reader logs it); a line that is not a valid regular
// expression, or is longer than 1,024 characters, is logged and names nothing. The
// scene owns the objects.
std::vector<GeomObject*> FindObjectsByNameList(const std::string& fileName, const Scene& scene);

// Every geometry object of the scene, in name order.
std::vector<GeomObject*> GeometryObjects(const Scene& scene);
// One line of a list: appends to found every object of objects whose whole name
// matches it, in their order. A line that does not compile or is too long is logged
// with the file's name and appends nothing.
void AppendObjectsNamedByLine(const std::string& line, const std::string& fileName,
                              const std::vector<GeomObject*>& objects, std::vector<GeomObject*>& found);
