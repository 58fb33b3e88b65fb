// The cameras the camera tour may start from, named by "startup_cameras.txt".
#pragma once

#include <vector>

class Camera;
class Scene;

// For every line of the list file in file order (a regular expression, ECMAScript,
// matched against whole names), every camera of the scene whose name matches, in name
// order; a camera named by two lines comes twice. A missing file gives nothing (the
// strings file reader logs it); a line that is not a valid regular expression is logged
// and names nothing. The scene owns the cameras.
std::vector<Camera*> LoadStartupCameras(const Scene& scene);
