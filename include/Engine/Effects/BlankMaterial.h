// A material that shows nothing by its colours: every colour and the power are zero.
// Renderers that draw with textures or shaders alone start from it.
#pragma once

#include <memory>

class Material;

std::unique_ptr<Material> CreateBlankMaterial();
