// Water surface of the pond: a planar reflection and an environment cube mixed by the
// reflected ray, a refraction darkened with depth, a Fresnel blend of the two, distance
// fog, and optionally a specular planar texture and a specular light pass.
// Option macros: USE_REFRACTION_TEXTURE, USE_SPECULAR_PLANAR_TEXTURE,
// USE_SPECULAR_LIGHTSOURCE. Parameters are bound by their semantics.
// Three bump textures, one a layer; the mesh's second texture coordinate set is
// carried to the pixel shader.

texture textureDiffuse : TextureDiffuse;
texture textureBump0 : TextureBump;
texture textureBump1 : TextureBump1;
texture textureBump2 : TextureBump2;
textureCUBE textureEnvironment : TextureEnvironment;
texture textureReflection : TextureReflection;

sampler2D samplerDiffuse = sampler_state { Texture = <textureDiffuse>; };
sampler2D samplerBump0 = sampler_state { Texture = <textureBump0>; };
sampler2D samplerBump1 = sampler_state { Texture = <textureBump1>; };
sampler2D samplerBump2 = sampler_state { Texture = <textureBump2>; };
samplerCUBE samplerEnvironment = sampler_state { Texture = <textureEnvironment>; };
sampler2D samplerReflection = sampler_state { Texture = <textureReflection>; };

#ifdef USE_REFRACTION_TEXTURE
texture textureDepth : TextureDepth;
texture textureRefraction : TextureRefraction;
sampler2D samplerDepth = sampler_state { Texture = <textureDepth>; };
sampler2D samplerRefraction = sampler_state { Texture = <textureRefraction>; };
#endif

#ifdef USE_SPECULAR_PLANAR_TEXTURE
texture textureSpecular : TextureSpecular;
sampler2D samplerSpecular = sampler_state { Texture = <textureSpecular>; };
#endif

float4x4 matWorldViewProjection : MatrixWorldViewProjection;
float4x4 matWorld : MatrixWorld;

float4 eyePosition : EyePosition;
float4 bumpDispl1 : BumpTexCoordDispl1;
float4 bumpDispl2 : BumpTexCoordDispl2;
float4 bumpDispl3 : BumpTexCoordDispl3;
float bumpTile : BumpTexCoordTile;
float reflPixelIntensity : ReflectIntensityPixel;
float4 reflShadeColor : ReflectShadeColor;
float fresnelPow : FresnelPow;
float4 projectionScale : ProjectionScale;
float4 projectionShift : ProjectionShift;
float4 fogColor : FogColor;
float fogDensity2 : FogDensity2;
float reflectionContrast : ReflectionContrast;
float reflectionBrightness : ReflectionBrightness;
float planarVsCubemapFactor : PlanarVsCubemapFactor;

#ifdef USE_REFRACTION_TEXTURE
float refrPixelIntensity : RefractIntensityPixel;
float4 refrFogColor : RefractFogColor;
float refrAttenuation : RefractAttenuation;
#endif
float4 refrShadeColor : RefractShadeColor;

#ifdef USE_SPECULAR_LIGHTSOURCE
float4 lightPosition : LightPosition;
float4 lightColor : LightColor;
float specularPower : SpecularPower;
float specularLevel : SpecularLevel;
#endif

struct VertexInput {
    float3 position : POSITION;
    float3 normal : NORMAL;
    float2 bumpTexCoord : TEXCOORD0;
    float2 texCoord : TEXCOORD1;
};

struct VertexOutput {
    float4 position : POSITION;
    float4 screenTexCoord : TEXCOORD0;
    float2 texCoord : TEXCOORD1;
    float3 worldPosition : TEXCOORD2;
    float2 bumpTexCoord1 : TEXCOORD3;
    float2 bumpTexCoord2 : TEXCOORD4;
    float2 bumpTexCoord3 : TEXCOORD5;
};

struct PixelInput {
    float4 screenTexCoord : TEXCOORD0;
    float2 texCoord : TEXCOORD1;
    float3 worldPosition : TEXCOORD2;
    float2 bumpTexCoord1 : TEXCOORD3;
    float2 bumpTexCoord2 : TEXCOORD4;
    float2 bumpTexCoord3 : TEXCOORD5;
};

VertexOutput WaterVS(VertexInput input)
{
    VertexOutput output;
    const float4 position = float4(input.position, 1);
    output.position = mul(position, matWorldViewProjection);
    output.screenTexCoord = output.position;
    output.texCoord = input.texCoord;
    output.worldPosition = mul(position, matWorld).xyz;
    const float2 tiled = input.bumpTexCoord * bumpTile;
    output.bumpTexCoord1 = (tiled + bumpDispl1.xy) * 2;
    output.bumpTexCoord2 = (tiled + bumpDispl2.xy) * 4;
    output.bumpTexCoord3 = (tiled + bumpDispl3.xy) * 8;
    return output;
}

// The surface normal (z up) from the three scrolling bump layers.
float3 BumpNormal(PixelInput input)
{
    const float3 b1 = tex2D(samplerBump0, input.bumpTexCoord1).rgb;
    const float3 b2 = tex2D(samplerBump1, input.bumpTexCoord2).rgb;
    const float3 b3 = tex2D(samplerBump2, input.bumpTexCoord3).rgb;
    return normalize((b1 + b2 + b3) * 2 - 3);
}

float4 WaterPS(PixelInput input) : COLOR
{
    const float3 normal = BumpNormal(input);
    const float3 reflNormal = normalize(normal * float3(reflPixelIntensity, reflPixelIntensity, 1));
    float3 eye = input.worldPosition - eyePosition.xyz;
    const float d2 = dot(eye, eye);
    eye = eye / sqrt(d2);
    const float3 r = reflect(eye, reflNormal);
    const float4 environment = texCUBE(samplerEnvironment, float3(-r.x, r.z, -r.y));

    const float2 screen =
        (input.screenTexCoord.xy / input.screenTexCoord.w + projectionShift.xy) * projectionScale.xy + 0.5;
    const float2 flipped = float2(screen.x, -screen.y);
    const float3 idealReflection = reflect(eye, float3(0, 0, 1));
    const float2 planar = screen + r.xy - idealReflection.xy;
    const float4 reflection = tex2D(samplerReflection, planar);
    const float4 reflected = lerp(reflection, environment, saturate(r.z * planarVsCubemapFactor)) * reflShadeColor;

#ifdef USE_REFRACTION_TEXTURE
    const float depth = tex2D(samplerDepth, flipped).r;
    const float3 refracted = refract(eye, normal, 0.01);
    const float3 idealRefracted = refract(eye, float3(0, 0, 1), 0.01);
    const float2 refrTexCoord = flipped + (refracted - idealRefracted).xy * refrPixelIntensity * depth;
    const float depth2 = tex2D(samplerDepth, refrTexCoord).r;
    const float attenuation = saturate(exp(-refrAttenuation * max(depth, depth2)));
    const float4 refraction =
        lerp(refrFogColor, tex2D(samplerRefraction, refrTexCoord), attenuation) * refrShadeColor;
#else
    const float4 refraction = refrShadeColor;
#endif

    const float fresnel = pow(saturate(dot(r, eye)), fresnelPow) * 0.85741376962 + 0.14258623038;
    const float4 water = lerp(refraction, reflected, fresnel);
    const float fog = 1 / exp(d2 * fogDensity2);
    float4 result = lerp(fogColor, water, fog);
#ifdef USE_SPECULAR_PLANAR_TEXTURE
    result += tex2D(samplerSpecular, planar);
#endif
    return result;
}

#ifdef USE_SPECULAR_LIGHTSOURCE
float4 SpecularPS(PixelInput input) : COLOR
{
    const float3 normal = BumpNormal(input);
    const float3 v = normalize(eyePosition.xyz - input.worldPosition);
    const float3 l = normalize(input.worldPosition - lightPosition.xyz);
    const float s = saturate(dot(reflect(l, normal), v));
    return pow(abs(s), specularPower) * specularLevel * lightColor;
}
#endif

technique main
{
    pass p0
    {
        VertexShader = compile vs_1_1 WaterVS();
        PixelShader = compile ps_2_0 WaterPS();
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
#ifdef USE_SPECULAR_LIGHTSOURCE
    pass p1
    {
        VertexShader = compile vs_1_1 WaterVS();
        PixelShader = compile ps_2_0 SpecularPS();
        AlphaBlendEnable = True;
        AlphaTestEnable = False;
        SrcBlend = One;
        DestBlend = One;
    }
#endif
}
