/*
 * Makes a material whose Direct3D colours and power are all zero.
 */
#include "Engine/Effects/BlankMaterial.h"

#include "Engine/Effects/Material.h"

std::unique_ptr<Material> CreateBlankMaterial()
{
    auto material = std::make_unique<Material>();
    material->GetD3DMaterial() = D3DMATERIAL9{};
    return material;
}
