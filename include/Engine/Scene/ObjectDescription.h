// The texts of a geometry object's description on the debug overlay console.
#pragma once

#include "Platform/D3D9Types.h"

#include <string>

// "S: " then the position, normal, colour and texture-coordinate parts of an FVF code
// ("S: POSITION NORMAL TEXCOORD0(2) " for XYZ | NORMAL | TEX1).
std::string DescribeVertexFormat(DWORD fvf);
// "%.2f %.2f %.2f %.2f": red, green, blue, alpha.
std::string DescribeColour(const D3DCOLORVALUE& colour);
// "   material props: (D ..., A ..., S ...)": diffuse, ambient and specular under their letters.
std::string DescribeMaterialColours(const D3DMATERIAL9& material);
