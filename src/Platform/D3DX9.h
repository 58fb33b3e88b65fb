// Direct3D 9 and every D3DX family of the layer.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9/D3DX9Buffer.h"
#include "Platform/D3DX9/D3DX9TextureCreate.h"
#include "Platform/D3DX9Effect.h"
#include "Platform/D3DX9Math.h"
#include "Platform/D3DX9Mesh.h"
#include "Platform/D3DX9Shader.h"
#include "Platform/D3DX9Tex.h"
