// Constructors as the targets of assignments, as parallax occlusion samples write them.
float2 TextureSize;

float4 main(float2 uv : TEXCOORD0) : COLOR
{
    float2 dxSize, dySize;
    float2 dx, dy;
    float4(dxSize, dx) = ddx(float4(uv * TextureSize, uv));
    float4(dySize, dy) = ddy(float4(uv * TextureSize, uv));
    float first;
    float3 rest;
    float4(first, rest) = float4(1, 2, 3, 4);
    bool same = float2(first, rest.x) == float2(1, 2); // a comparison, not a target
    return float4(dxSize + dySize, dx + dy) * first + rest.xyzz * same;
}
