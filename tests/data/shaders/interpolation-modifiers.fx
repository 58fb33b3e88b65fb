// Pixel shader inputs with interpolation modifiers, beside the same words used as names.
struct PixelInput {
    centroid float4 colour : COLOR0;
    linear centroid float2 uv : TEXCOORD1;
};

float4 sample; // a constant's name, as the compiler of this shader model reads it

float4 CentroidParameter(centroid float4 t : TEXCOORD0) : COLOR
{
    return t;
}

float4 CentroidMembers(PixelInput input) : COLOR
{
    return input.colour * input.uv.xyxy;
}

float4 OtherModifiers(noperspective float4 a : TEXCOORD0, nointerpolation float4 b : TEXCOORD1,
                      sample float4 c : TEXCOORD2) : COLOR
{
    float4 linear = a * b;
    return linear * c + sample;
}
