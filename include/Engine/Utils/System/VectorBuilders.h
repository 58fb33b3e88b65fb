// Converters from separate floats to vectors and colours, used when colour and vector
// tuning parameters are bound to handlers.
#pragma once

#include "Platform/D3DX9/D3DX9MathTypes.h"

inline D3DXVECTOR2 MakeVector2(float x, float y)
{
    return D3DXVECTOR2(x, y);
}
inline D3DXVECTOR3 MakeVector3(float x, float y, float z)
{
    return D3DXVECTOR3(x, y, z);
}
inline D3DXVECTOR4 MakeVector4(float x, float y, float z, float w)
{
    return D3DXVECTOR4(x, y, z, w);
}
inline D3DXCOLOR MakeColor(float r, float g, float b, float a)
{
    return D3DXCOLOR(r, g, b, a);
}
