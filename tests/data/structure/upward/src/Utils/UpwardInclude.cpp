// A planted fault for the include-direction check: a foundation file that reaches up
// to the scene.
#include "Engine/Scene/Camera.h"
