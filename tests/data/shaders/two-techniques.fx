// An effect file in the style of SDK samples: textures, samplers with states,
// annotations, string globals and two techniques.
string Description = "Diffuse texture with a tint; two techniques";

float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 Tint : DIFFUSE < string UIName = "Tint"; string UIWidget = "Color"; > = {1, 1, 1, 1};
float Unused < string UIName = "Not used by any shader"; > = 0.5;

texture DiffuseMap : DIFFUSE < string ResourceName = "default.dds"; >;
textureCUBE EnvironmentMap;

sampler2D DiffuseSampler = sampler_state
{
    Texture = <DiffuseMap>;
    MinFilter = Linear;
    MagFilter = Linear;
    AddressU = Wrap;
};
samplerCUBE EnvironmentSampler = sampler_state { Texture = <EnvironmentMap>; };

struct VertexOutput {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

VertexOutput MainVS(float4 position : POSITION, float2 uv : TEXCOORD0)
{
    VertexOutput output;
    output.position = mul(position, WorldViewProj);
    output.uv = uv;
    return output;
}

float4 MainPS(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(DiffuseSampler, uv) * Tint;
}

float4 ReflectPS(float2 uv : TEXCOORD0) : COLOR
{
    return texCUBE(EnvironmentSampler, float3(uv, 1));
}

technique Plain < string Purpose = "default"; >
{
    pass P0
    {
        VertexShader = compile vs_1_1 MainVS();
        PixelShader = compile ps_2_0 MainPS();
        AlphaBlendEnable = false;
    }
}

technique Reflective
{
    pass P0 { VertexShader = compile vs_1_1 MainVS(); PixelShader = compile ps_2_0 ReflectPS(); }
}
