// Structure-typed constants: one, an array of them, and one whose structure is named
// as a later shader model's keyword.
struct Light {
    float3 direction;
    float4 colour;
    float4x4 transform;
};

struct ConstantBuffer {
    float4 scale;
    float bias;
    float gain; // a register of its own, not beside bias
};

float4 Ambient;
Light Sun;
Light Lamps[2];
ConstantBuffer Settings;

float4 main(float3 normal : TEXCOORD0) : COLOR
{
    float4 lit = Ambient + Sun.colour * saturate(dot(normal, Sun.direction));
    for (int i = 0; i < 2; ++i)
        lit += Lamps[i].colour * mul(float4(normal, 1), Lamps[i].transform).x;
    return lit * Settings.scale * Settings.gain + Settings.bias;
}
