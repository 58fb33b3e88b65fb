// The name of the scene object being drawn, for a material's failure report. The scene
// records it before each draw and clears it when the object goes away; null otherwise.
#pragma once

#include <string>

void SetDrawnObjectName(const std::string* name);
const std::string* GetDrawnObjectName();
