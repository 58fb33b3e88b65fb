/*
 * Builds the default description of the simulated display hardware and holds the one process-wide
 * copy of it. A monitor layout goes into WithMonitors, which asks DefaultAdapter for a complete
 * adapter per monitor and then overrides its desktop mode and position. The shared instance is
 * created on first access, and that same access registers a monitor source with the window layer,
 * so the desktop seen there follows the configured adapters. Two helpers at the end derive an
 * adapter's plug-and-play id and memory size when none was set explicitly.
 */
#include "Platform/D3D9/D3D9Config.h"

#include "Platform/Windows/Window.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace Platform {

namespace {

void SetIdentifierText(char* target, size_t size, const char* text)
{
    // Text that does not fit is cut off, and the terminating null is still written within size.
    // Going through "%s" keeps a percent sign in the text from being read as a format.
    std::snprintf(target, size, "%s", text);
}

D3DADAPTER_IDENTIFIER9 DefaultIdentifier(UINT ordinal)
{
    D3DADAPTER_IDENTIFIER9 identifier{};
    SetIdentifierText(identifier.Driver, sizeof identifier.Driver, "glimmref.dll");
    SetIdentifierText(identifier.Description, sizeof identifier.Description,
                      "Glimm Reference Display Adapter");
    // Display names count from 1 while ordinals count from 0: ordinal 0 becomes \\.\DISPLAY1.
    std::snprintf(identifier.DeviceName, sizeof identifier.DeviceName, "\\\\.\\DISPLAY%u", ordinal + 1);
    // Each half packs two 16-bit parts of the version, high word first, so the two lines together
    // read as 8.17.12.9573.
    identifier.DriverVersion.HighPart = (8 << 16) | 17;
    identifier.DriverVersion.LowPart = (12u << 16) | 9573u;
    identifier.VendorId = 0x1AF4;
    identifier.DeviceId = 0x1050;
    identifier.SubSysId = 0;
    identifier.Revision = 1;
    // Adding the ordinal to the first field gives each adapter its own GUID: ordinal 1 yields
    // 0x6C1A6F2F there.
    identifier.DeviceIdentifier =
        GUID{0x6C1A6F2Eu + ordinal, 0x47D1, 0x4B8A, {0x9E, 0x21, 0x3C, 0x55, 0x0B, 0x7D, 0x12, 0x90}};
    identifier.WHQLLevel = 1;
    return identifier;
}

std::vector<D3DDISPLAYMODE> DefaultModes()
{
    const struct {
        UINT width, height;
    } sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    std::vector<D3DDISPLAYMODE> modes;
    // Two formats by six sizes by two rates make 24 modes. The X8R8G8B8 modes come first, and
    // within a size 60 Hz precedes 75 Hz.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        for (const auto& size : sizes)
            for (UINT rate : {60u, 75u})
                modes.push_back({size.width, size.height, rate, format});
    return modes;
}

std::map<D3DFORMAT, ReferenceFormatSupport> DefaultFormats()
{
    // Filled in passes from the plainest support to the most specific. Assigning through
    // operator[] replaces an earlier entry, so a format listed in two passes ends with the later
    // one's flags; a format absent from the map has no entry at all.
    std::map<D3DFORMAT, ReferenceFormatSupport> formats;
    ReferenceFormatSupport texture;
    texture.texture = true;
    for (D3DFORMAT format :
         {D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,    D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,     D3DFMT_A1R5G5B5,
          D3DFMT_A4R4G4B4,    D3DFMT_X4R4G4B4,    D3DFMT_A8,       D3DFMT_L8,           D3DFMT_A8L8,
          D3DFMT_L16,         D3DFMT_V8U8,        D3DFMT_Q8W8V8U8, D3DFMT_V16U16,       D3DFMT_G16R16,
          D3DFMT_A2R10G10B10, D3DFMT_A2B10G10R10, D3DFMT_A8B8G8R8, D3DFMT_A16B16G16R16, D3DFMT_UYVY,
          D3DFMT_YUY2,        D3DFMT_DXT1,        D3DFMT_DXT2,     D3DFMT_DXT3,         D3DFMT_DXT4,
          D3DFMT_DXT5})
        formats[format] = texture;

    // Copied from texture, so these formats stay usable as textures. They are all in the list
    // above, and this pass overwrites their entries: A8R8G8B8 ends with both texture and
    // renderTarget set.
    ReferenceFormatSupport target = texture;
    target.renderTarget = true;
    for (D3DFORMAT format :
         {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
          D3DFMT_A2R10G10B10, D3DFMT_A8B8G8R8, D3DFMT_G16R16, D3DFMT_A16B16G16R16})
        formats[format] = target;

    // The one variable serves both float groups, so the order of the steps matters: the 32-bit
    // formats are stored while blending is off, then the flag is switched on for the 16-bit ones.
    ReferenceFormatSupport floatTarget = target;
    floatTarget.vertexTexture = true;
    floatTarget.postPixelShaderBlending = false;
    for (D3DFORMAT format : {D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F})
        formats[format] = floatTarget;
    floatTarget.postPixelShaderBlending = true;
    for (D3DFORMAT format : {D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F})
        formats[format] = floatTarget;

    // Starts from a fresh object, not from texture, so depth formats are not offered as textures.
    ReferenceFormatSupport depth;
    depth.depthStencil = true;
    depth.autoGenMipMap = false;
    for (D3DFORMAT format :
         {D3DFMT_D16_LOCKABLE, D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32F_LOCKABLE})
        formats[format] = depth;
    return formats;
}

} // namespace

D3DCAPS9 DefaultReferenceCaps(UINT adapterOrdinal)
{
    // Zeroed first, so a capability that is not assigned below reads as absent.
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = adapterOrdinal;
    caps.Caps = D3DCAPS_READ_SCANLINE;
    caps.Caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANCALIBRATEGAMMA | D3DCAPS2_DYNAMICTEXTURES |
                 D3DCAPS2_CANAUTOGENMIPMAP;
    caps.Caps3 =
        D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE |
                                 D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_THREE |
                                 D3DPRESENT_INTERVAL_FOUR;
    caps.CursorCaps = D3DCURSORCAPS_COLOR;
    // HWTRANSFORMANDLIGHT matters to device creation: without it CheckBehaviorFlags refuses
    // hardware and mixed vertex processing.
    caps.DevCaps =
        D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
        D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
        D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_TEXTURENONLOCALVIDMEM | D3DDEVCAPS_DRAWPRIMITIVES2 |
        D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_CANBLTSYSTONONLOCAL |
        D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
    caps.PrimitiveMiscCaps =
        D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
        D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPPLANESCALEDPOINTS | D3DPMISCCAPS_TSSARGTEMP |
        D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_PERSTAGECONSTANT |
        D3DPMISCCAPS_FOGANDSPECULARALPHA | D3DPMISCCAPS_SEPARATEALPHABLEND |
        D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING |
        D3DPMISCCAPS_FOGVERTEXCLAMPED | D3DPMISCCAPS_CLIPTLVERTS;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE |
                      D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
                      D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST |
                      D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS |
                      D3DPRASTERCAPS_MULTISAMPLE_TOGGLE;
    // Bits 0 to 7, one for each of the eight comparison functions.
    const DWORD allCompares = 0xFF;
    caps.ZCmpCaps = allCompares;
    caps.AlphaCmpCaps = allCompares;
    caps.SrcBlendCaps = 0x3FFF;
    caps.DestBlendCaps = 0x3FFF;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                     D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    // Neither the POW2 nor the SQUAREONLY bit is set, which tells an application that texture
    // sides need not be powers of two or equal.
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    const DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                          D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFPOINT |
                          D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                          D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    caps.TextureFilterCaps = filters;
    caps.CubeTextureFilterCaps = filters;
    caps.VolumeTextureFilterCaps = filters;
    const DWORD addressing = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                             D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                             D3DPTADDRESSCAPS_MIRRORONCE;
    caps.TextureAddressCaps = addressing;
    caps.VolumeTextureAddressCaps = addressing;
    caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                    D3DLINECAPS_FOG | D3DLINECAPS_ANTIALIAS;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxVolumeExtent = 512;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 4096;
    caps.MaxAnisotropy = 16;
    caps.MaxVertexW = 1e10f;
    caps.GuardBandLeft = -1e8f;
    caps.GuardBandTop = -1e8f;
    caps.GuardBandRight = 1e8f;
    caps.GuardBandBottom = 1e8f;
    caps.ExtentsAdjust = 0.0f;
    caps.StencilCaps = 0x1FF;
    // The low word of FVFCaps is a count, not a set of flags: eight texture coordinate sets,
    // matching the eight blend stages below.
    caps.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
    // Every operation but PREMODULATE, which the backends do not draw.
    caps.TextureOpCaps = 0x03FFFFFF & ~D3DTEXOPCAPS_PREMODULATE;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                                D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                                D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TEXGEN_SPHEREMAP;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxVertexBlendMatrixIndex = 0;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0x00FFFFFF;
    // A limit above 0xFFFF tells applications that 32-bit indices are supported.
    caps.MaxVertexIndex = 0x00FFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    // ReferenceDevice sizes its float constant storage from this: 256 registers of four floats
    // make 1024 floats with hardware vertex processing.
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.PixelShader1xMaxValue = 65504.0f;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES |
                    D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET;
    caps.MaxNpatchTessellationLevel = 0.0f;
    // Each adapter is the master of a group of one. ReferenceDevice::Create refuses an
    // adapter-group device unless the ordinal in the group is 0, so the default passes that test.
    caps.MasterAdapterOrdinal = adapterOrdinal;
    caps.AdapterOrdinalInGroup = 0;
    caps.NumberOfAdaptersInGroup = 1;
    caps.DeclTypes = 0x3FF;
    caps.NumSimultaneousRTs = 4;
    caps.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                 D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // Both lists are positional: capability bits, dynamic flow control depth, temporary registers,
    // static flow control depth, and for pixel shaders the instruction slots.
    caps.VS20Caps = {D3DVS20CAPS_PREDICATION, 24, 32, 4};
    caps.PS20Caps = {0x1F, 24, 32, 4, 512};
    // Vertex textures get point sampling alone, although the float formats in DefaultFormats can
    // be bound as such.
    caps.VertexTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
    caps.MaxVShaderInstructionsExecuted = 65535;
    caps.MaxPShaderInstructionsExecuted = 65535;
    caps.MaxVertexShader30InstructionSlots = 512;
    caps.MaxPixelShader30InstructionSlots = 512;
    return caps;
}

namespace {

// One model of monitor per adapter, so that each monitor's WMI instance is its own.
std::string DefaultMonitorHardwareId(UINT ordinal)
{
    char id[16];
    // Written in hexadecimal from 1: ordinal 0 gives GRM0001 and ordinal 9 gives GRM000A. Even an
    // eight-digit number needs just 12 bytes with the null.
    std::snprintf(id, sizeof id, "GRM%04X", ordinal + 1);
    return id;
}

} // namespace

// Everything that must differ between adapters is derived from the ordinal; the rest is the same
// for each. The monitor position stays at 0, 0, so a caller adding a second head has to move it if
// the desktops are not to overlap.
ReferenceAdapterConfig ReferenceDeviceConfig::DefaultAdapter(UINT ordinal)
{
    ReferenceAdapterConfig adapter;
    adapter.identifier = DefaultIdentifier(ordinal);
    adapter.monitor = DefaultMonitorHandle(ordinal);
    // Reads the description filled in two lines earlier, so the identifier has to be set first.
    adapter.deviceString = adapter.identifier.Description;
    adapter.monitorString = "Generic PnP Monitor";
    adapter.monitorHardwareId = DefaultMonitorHardwareId(ordinal);
    adapter.monitorFriendlyName = "Reference Monitor";
    adapter.primary = ordinal == 0;
    adapter.desktopMode = {1280, 720, 60, D3DFMT_X8R8G8B8};
    adapter.modes = DefaultModes();
    adapter.caps = DefaultReferenceCaps(ordinal);
    adapter.formats = DefaultFormats();
    // The value is the number of quality levels, so 4 allows levels 0 to 3. Sample types left out,
    // such as eight samples, count as unsupported.
    adapter.multiSampleQualityLevels = {{D3DMULTISAMPLE_NONE, 1},
                                        {D3DMULTISAMPLE_NONMASKABLE, 4},
                                        {D3DMULTISAMPLE_2_SAMPLES, 1},
                                        {D3DMULTISAMPLE_4_SAMPLES, 1}};
    return adapter;
}

// Adapters keep the order of the monitors, and an empty list gives a configuration without
// adapters.
ReferenceDeviceConfig ReferenceDeviceConfig::WithMonitors(const std::vector<MonitorPlacement>& monitors)
{
    ReferenceDeviceConfig config;
    for (const MonitorPlacement& monitor : monitors) {
        // The size before the push is the new adapter's ordinal, so the first monitor gets 0 and
        // becomes the primary one.
        ReferenceAdapterConfig adapter = DefaultAdapter(static_cast<UINT>(config.adapters.size()));
        adapter.desktopMode = {monitor.width, monitor.height, monitor.refreshRate, D3DFMT_X8R8G8B8};
        adapter.monitorLeft = monitor.left;
        adapter.monitorTop = monitor.top;
        const auto sameMode = [&](const D3DDISPLAYMODE& mode) {
            return mode.Width == monitor.width && mode.Height == monitor.height &&
                   mode.RefreshRate == monitor.refreshRate && mode.Format == D3DFMT_X8R8G8B8;
        };
        // Keeps the desktop mode among the full-screen modes without listing it twice. 1280x720 at
        // 60 Hz is already there, while 2560x1440 at 144 Hz would be added as a 25th entry, in
        // X8R8G8B8 alone.
        if (std::none_of(adapter.modes.begin(), adapter.modes.end(), sameMode))
            adapter.modes.push_back(adapter.desktopMode);
        config.adapters.push_back(std::move(adapter));
    }
    // A window's client area is what the window table says it is.
    config.windowClientSize = [](HWND window, UINT& width, UINT& height) {
        RECT client{};
        // On failure the outputs stay untouched and false makes the caller fall back to the
        // desktop size.
        if (!GetClientRect(window, &client))
            return false;
        // A client rectangle starts at 0, 0, so its right and bottom edges are the width and
        // height.
        width = static_cast<UINT>(client.right);
        height = static_cast<UINT>(client.bottom);
        return true;
    };
    config.renderBackend = RenderBackendFromEnvironment();
    return config;
}

ReferenceDeviceConfig ReferenceDeviceConfig::Default()
{
    return WithMonitors(DefaultMonitorLayout());
}

namespace {

// The configured adapters' monitors, as the window layer reads them. Read afresh at
// every question, since tests change the configuration in place.
class AdapterMonitors final : public IDesktopMonitorSource {
public:
    size_t DesktopMonitorCount() const override { return GetReferenceDeviceConfig().adapters.size(); }
    DesktopMonitor DesktopMonitorAt(size_t index) const override
    {
        // An index past the last adapter throws std::out_of_range. The reference is used just
        // within this call, because a new configuration replaces the vector behind it.
        const ReferenceAdapterConfig& adapter = GetReferenceDeviceConfig().adapters.at(index);
        DesktopMonitor monitor;
        monitor.handle = adapter.monitor;
        // The edges are exclusive. The unsigned size is cast before the addition because a monitor
        // left of the primary has a negative origin: -1920 plus 1920 gives a right edge of 0.
        monitor.rect = RECT{adapter.monitorLeft, adapter.monitorTop,
                            adapter.monitorLeft + static_cast<LONG>(adapter.desktopMode.Width),
                            adapter.monitorTop + static_cast<LONG>(adapter.desktopMode.Height)};
        monitor.primary = adapter.primary;
        monitor.attachedToDesktop = adapter.attachedToDesktop;
        monitor.mirroring = adapter.mirroring;
        return monitor;
    }
};

ReferenceDeviceConfig& ConfigInstance()
{
    // Has to be complete before the source is installed, since the source reads the configuration
    // back through this function.
    static ReferenceDeviceConfig config = ReferenceDeviceConfig::Default();
    static const AdapterMonitors monitors;
    // The comma expression performs the registration once, as part of initializing the static. The
    // source is static too, so the address handed over does not dangle when this function returns.
    static const bool installed = (Windowing::SetDesktopMonitorSource(&monitors), true);
    (void)installed;
    return config;
}

} // namespace

ReferenceDeviceConfig& GetReferenceDeviceConfig()
{
    return ConfigInstance();
}
void SetReferenceDeviceConfig(ReferenceDeviceConfig config)
{
    // Assigns into the existing object, so a reference from GetReferenceDeviceConfig still names
    // the current configuration, while references to its former adapters become invalid. Going
    // through ConfigInstance also installs the monitor source if this is the first access.
    ConfigInstance() = std::move(config);
}
void ResetReferenceDeviceConfig()
{
    // Builds the defaults anew instead of restoring a saved copy, so the render backend is read
    // from the environment again.
    ConfigInstance() = ReferenceDeviceConfig::Default();
}

std::string PnpDeviceIdOf(const ReferenceAdapterConfig& adapter)
{
    // An id set explicitly wins and is returned as it stands, without a check of its form.
    if (!adapter.pnpDeviceId.empty())
        return adapter.pnpDeviceId;
    const D3DADAPTER_IDENTIFIER9& id = adapter.identifier;
    char text[80];
    // The default identifier gives PCI\VEN_1AF4&DEV_1050&SUBSYS_00000000&REV_01. The widths are
    // minimums, but even four eight-digit fields take 59 bytes with the null and fit the buffer.
    std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X",
                  static_cast<unsigned>(id.VendorId), static_cast<unsigned>(id.DeviceId),
                  static_cast<unsigned>(id.SubSysId), static_cast<unsigned>(id.Revision));
    return text;
}

ULONGLONG VideoMemoryOf(const ReferenceAdapterConfig& adapter)
{
    // An explicit 0 counts as set and is returned; the fallback applies to an unset value, by
    // default 536870912 bytes.
    return adapter.videoMemory.value_or(adapter.availableTextureMemory);
}

} // namespace Platform
