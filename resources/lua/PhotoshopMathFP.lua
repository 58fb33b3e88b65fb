-- HLSL helpers for layer blending modes, colour-space conversions and sRGB, and the
-- statement that blends a colour with MaterialDiffuse by the material's mix type.

local BlendingModes = [[
float3 BlendMultiply(float3 base, float3 blend)
{
    return base * blend;
}

float3 BlendScreen(float3 base, float3 blend)
{
    return 1.0 - (1.0 - base) * (1.0 - blend);
}

float3 BlendAdd(float3 base, float3 blend)
{
    return min(base + blend, 1.0);
}

float BlendOverlayChannel(float base, float blend)
{
    return base < 0.5 ? 2.0 * base * blend : 1.0 - 2.0 * (1.0 - base) * (1.0 - blend);
}

float3 BlendOverlay(float3 base, float3 blend)
{
    return float3(BlendOverlayChannel(base.r, blend.r), BlendOverlayChannel(base.g, blend.g),
                  BlendOverlayChannel(base.b, blend.b));
}

float Luminance(float3 color)
{
    return dot(color, float3(0.3, 0.59, 0.11));
}

float3 ClipColor(float3 color)
{
    float l = Luminance(color);
    float n = min(min(color.r, color.g), color.b);
    float x = max(max(color.r, color.g), color.b);
    if (n < 0.0)
        color = l + (color - l) * l / (l - n);
    if (x > 1.0)
        color = l + (color - l) * (1.0 - l) / (x - l);
    return color;
}

float3 SetLuminance(float3 color, float l)
{
    return ClipColor(color + (l - Luminance(color)));
}

float3 BlendColor(float3 base, float3 blend)
{
    return SetLuminance(blend, Luminance(base));
}

float3 RGBToYUV(float3 color)
{
    float y = Luminance(color);
    return float3(y, 0.492 * (color.b - y), 0.877 * (color.r - y));
}

float3 YUVToRGB(float3 yuv)
{
    float r = yuv.x + yuv.z / 0.877;
    float b = yuv.x + yuv.y / 0.492;
    float g = (yuv.x - 0.3 * r - 0.11 * b) / 0.59;
    return float3(r, g, b);
}

float3 SRGBToLinear(float3 color)
{
    return pow(max(color, 0.0), 2.2);
}

float3 LinearToSRGB(float3 color)
{
    return pow(max(color, 0.0), 1.0 / 2.2);
}
]]

function BlendingModesPS()
    return BlendingModes
end

local BlendFunctions = {
    [1] = "BlendMultiply",
    [2] = "BlendOverlay",
    [3] = "BlendAdd",
    [4] = "BlendColor",
    [5] = "BlendScreen",
}

function PhotoshopBlend(DiffuseVar, MatDiffMixType)
    local blend = BlendFunctions[tonumber(MatDiffMixType)]
    if blend == nil then
        return ""
    end
    return string.format("%s.rgb = %s(%s.rgb, MaterialDiffuse.rgb);\n", DiffuseVar, blend, DiffuseVar)
end
