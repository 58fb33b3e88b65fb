/*
 * Writes a Direct3D 9 adapter's identity and a device's capabilities to the log through LogPrintf,
 * one line at a time. The two public functions are independent of each other and keep no state.
 * LogCapsDump passes the same structure through two helpers, whose order sets the order of the
 * lines, and small bit helpers split packed version numbers into readable parts.
 */
#include "D3DApplication/Shared/AdapterLog.h"

#include "Engine/Utils/Log/LogPrintf.h"

namespace {

// One over 2 to the 20th. As a power of two it is exact in a float, so the multiplication itself
// adds no rounding error.
constexpr float kBytesToMegabytes = 1.0f / 1048576.0f;

// The upper 16 bits as a number: 0x0006000E gives 6. The shift brings in zeros because DWORD is
// unsigned.
unsigned HighWord(DWORD value)
{
    return value >> 16;
}

// The lower 16 bits: 0x0006000E gives 14.
unsigned LowWord(DWORD value)
{
    return value & 0xFFFFu;
}

// Direct3D keeps the major version in bits 8 to 15 and a shader type marker in the upper 16 bits.
// The mask drops the marker: 0xFFFE0300 shifted is 0xFFFE03, and masked it is 3.
unsigned ShaderMajor(DWORD version)
{
    return (version >> 8) & 0xFFu;
}

// The minor version is the lowest byte: 0xFFFF0104 gives 4, which together with ShaderMajor reads
// as 1.4.
unsigned ShaderMinor(DWORD version)
{
    return version & 0xFFu;
}

// Bit masks are written in decimal like the plain limits, so a reader has to convert them to see
// single flags: 32 is 0x20, which is bit 5 alone.
void LogTextureCaps(const D3DCAPS9& caps)
{
    LogPrintf("Caps = %u\n", caps.Caps);
    LogPrintf("Caps2 = %u\n", caps.Caps2);
    LogPrintf("Caps3 = %u\n", caps.Caps3);
    LogPrintf("CursorCaps = %u\n", caps.CursorCaps);
    LogPrintf("DevCaps = %u\n", caps.DevCaps);
    LogPrintf("PrimitiveMiscCaps = %u\n", caps.PrimitiveMiscCaps);
    LogPrintf("RasterCaps = %u\n", caps.RasterCaps);
    LogPrintf("ZCmpCaps = %u\n", caps.ZCmpCaps);
    LogPrintf("SrcBlendCaps = %u\n", caps.SrcBlendCaps);
    LogPrintf("DestBlendCaps = %u\n", caps.DestBlendCaps);
    LogPrintf("AlphaCmpCaps = %u\n", caps.AlphaCmpCaps);
    LogPrintf("ShadeCaps = %u\n", caps.ShadeCaps);
    LogPrintf("TextureCaps = %u\n", caps.TextureCaps);
    LogPrintf("TextureFilterCaps = %u\n", caps.TextureFilterCaps);
    LogPrintf("CubeTextureFilterCaps = %u\n", caps.CubeTextureFilterCaps);
    LogPrintf("VolumeTextureFilterCaps = %u\n", caps.VolumeTextureFilterCaps);
    LogPrintf("TextureAddressCaps = %u\n", caps.TextureAddressCaps);
    LogPrintf("VolumeTextureAddressCaps = %u\n", caps.VolumeTextureAddressCaps);
    LogPrintf("LineCaps = %u\n", caps.LineCaps);
    LogPrintf("MaxTextureWidth = %u\n", caps.MaxTextureWidth);
    LogPrintf("MaxTextureHeight = %u\n", caps.MaxTextureHeight);
    LogPrintf("MaxVolumeExtent = %u\n", caps.MaxVolumeExtent);
    LogPrintf("MaxTextureRepeat = %u\n", caps.MaxTextureRepeat);
    LogPrintf("MaxTextureAspectRatio = %u\n", caps.MaxTextureAspectRatio);
    LogPrintf("MaxAnisotropy = %u\n", caps.MaxAnisotropy);
    LogPrintf("MaxVertexW = %f\n", caps.MaxVertexW);
    // Four floats share one line; the arguments must stay in the order that the label names.
    LogPrintf("GuardBand Left,Top,Right,Botton = %f,%f,%f,%f\n", caps.GuardBandLeft, caps.GuardBandTop,
              caps.GuardBandRight, caps.GuardBandBottom);
    LogPrintf("ExtentsAdjust = %f\n", caps.ExtentsAdjust);
    LogPrintf("StencilCaps = %u\n", caps.StencilCaps);
    LogPrintf("FVFCaps = %u\n", caps.FVFCaps);
    LogPrintf("TextureOpCaps = %u\n", caps.TextureOpCaps);
    LogPrintf("MaxTextureBlendStages = %u\n", caps.MaxTextureBlendStages);
    LogPrintf("MaxSimultaneousTextures = %u\n", caps.MaxSimultaneousTextures);
}

// Continues the dump where LogTextureCaps stops, so it has to be called second to keep the lines
// in sequence.
void LogVertexAndShaderCaps(const D3DCAPS9& caps)
{
    LogPrintf("VertexProcessingCaps = %u\n", caps.VertexProcessingCaps);
    LogPrintf("MaxActiveLights = %u\n", caps.MaxActiveLights);
    LogPrintf("MaxUserClipPlanes = %u\n", caps.MaxUserClipPlanes);
    LogPrintf("MaxVertexBlendMatrices = %u\n", caps.MaxVertexBlendMatrices);
    LogPrintf("MaxVertexBlendMatrixIndex = %u\n", caps.MaxVertexBlendMatrixIndex);
    LogPrintf("MaxPointSize = %f\n", caps.MaxPointSize);
    LogPrintf("MaxPrimitiveCount = %u\n", caps.MaxPrimitiveCount);
    LogPrintf("MaxVertexIndex = %u\n", caps.MaxVertexIndex);
    LogPrintf("MaxStreams = %u\n", caps.MaxStreams);
    LogPrintf("MaxStreamStride = %u\n", caps.MaxStreamStride);
    // Split into major and minor, since the raw value with its type marker would be a large number
    // that nobody can read as a version.
    LogPrintf("VertexShaderVersion = %u.%u\n", ShaderMajor(caps.VertexShaderVersion),
              ShaderMinor(caps.VertexShaderVersion));
    LogPrintf("MaxVertexShaderConst = %u\n", caps.MaxVertexShaderConst);
    LogPrintf("PixelShaderVersion = %u.%u\n", ShaderMajor(caps.PixelShaderVersion),
              ShaderMinor(caps.PixelShaderVersion));
    LogPrintf("PixelShader1xMaxValue = %f\n", caps.PixelShader1xMaxValue);
    LogPrintf("DevCaps2 = %u\n", caps.DevCaps2);
    LogPrintf("MasterAdapterOrdinal = %u\n", caps.MasterAdapterOrdinal);
    LogPrintf("AdapterOrdinalInGroup = %u\n", caps.AdapterOrdinalInGroup);
    LogPrintf("NumberOfAdaptersInGroup = %u\n", caps.NumberOfAdaptersInGroup);
    LogPrintf("DeclTypes = %u\n", caps.DeclTypes);
    LogPrintf("NumSimultaneousRTs = %u\n", caps.NumSimultaneousRTs);
    LogPrintf("StretchRectFilterCaps = %u\n", caps.StretchRectFilterCaps);
    LogPrintf("VS20Caps.Caps = %u\n", caps.VS20Caps.Caps);
    // The depth and count members of VS20Caps and PS20Caps are signed INTs, hence %i here and %u
    // for the DWORD fields.
    LogPrintf("VS20Caps.DynamicFlowControlDepth = %i\n", caps.VS20Caps.DynamicFlowControlDepth);
    LogPrintf("VS20Caps.NumTemps = %i\n", caps.VS20Caps.NumTemps);
    LogPrintf("VS20Caps.StaticFlowControlDepth = %i\n", caps.VS20Caps.StaticFlowControlDepth);
    LogPrintf("PS20Caps.Caps = %u\n", caps.PS20Caps.Caps);
    LogPrintf("PS20Caps.DynamicFlowControlDepth = %i\n", caps.PS20Caps.DynamicFlowControlDepth);
    LogPrintf("PS20Caps.NumTemps = %i\n", caps.PS20Caps.NumTemps);
    LogPrintf("PS20Caps.StaticFlowControlDepth = %i\n", caps.PS20Caps.StaticFlowControlDepth);
    // Only the pixel shader structure has an instruction slot count, so this line has no
    // counterpart among the VS20Caps lines.
    LogPrintf("PS20Caps.NumInstructionSlots = %i\n", caps.PS20Caps.NumInstructionSlots);
    LogPrintf("VertexTextureFilterCaps = %u\n", caps.VertexTextureFilterCaps);
    LogPrintf("MaxVShaderInstructionsExecuted = %u\n", caps.MaxVShaderInstructionsExecuted);
    LogPrintf("MaxPShaderInstructionsExecuted = %u\n", caps.MaxPShaderInstructionsExecuted);
    LogPrintf("MaxVertexShader30InstructionSlots = %u\n", caps.MaxVertexShader30InstructionSlots);
    LogPrintf("MaxPixelShader30InstructionSlots = %u\n", caps.MaxPixelShader30InstructionSlots);
}

} // namespace

void LogAdapterIdentifier(DWORD videoMemoryBytes, const D3DADAPTER_IDENTIFIER9& identifier)
{
    // HighPart is a signed LONG; the cast makes it unsigned before HighWord shifts it.
    const DWORD high = static_cast<DWORD>(identifier.DriverVersion.HighPart);
    const DWORD low = identifier.DriverVersion.LowPart;
    LogPrintf("Adapter description: %s\n", identifier.Description);
    // The cast to unsigned cuts the fraction: 1572864 bytes (1.5 MB) is written as 1MB. The float
    // has 24 bits of precision, so 0xFFFFFFFF rounds up to 4294967296 and is written as 4096MB.
    LogPrintf("Free video memory: %uMB\n",
              static_cast<unsigned>(static_cast<float>(videoMemoryBytes) * kBytesToMegabytes));
    // Each id appears twice, in decimal and then in hexadecimal, the form in which hardware ids
    // are usually listed.
    LogPrintf("Chipset VendorId: %u(%x)\n", identifier.VendorId, identifier.VendorId);
    LogPrintf("Chipset DeviceId: %u(%x)\n", identifier.DeviceId, identifier.DeviceId);
    LogPrintf("Chipset SubSysId: %u(%x)\n", identifier.SubSysId, identifier.SubSysId);
    LogPrintf("Chipset Revision: %u(%x)\n", identifier.Revision, identifier.Revision);
    LogPrintf("Driver description: %s\n", identifier.Driver);
    LogPrintf("Driver WHQLLevel: %u\n", identifier.WHQLLevel);
    // The driver version is four 16-bit numbers in two DWORDs. For 6.14.10.6764, high is
    // 0x0006000E and low is 0x000A1A6C, which gives product 6, version 14.10 and build 6764.
    LogPrintf("Product ID: %u\n", HighWord(high));
    LogPrintf("Version: %u.%u\n", LowWord(high), HighWord(low));
    LogPrintf("Build: %u\n", LowWord(low));
}

void LogCapsDump(const D3DCAPS9& caps)
{
    LogTextureCaps(caps);
    LogVertexAndShaderCaps(caps);
}
