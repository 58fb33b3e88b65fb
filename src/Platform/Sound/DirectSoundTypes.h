// DirectSound 8 records, flags and result codes, with their documented values.
#pragma once

#include "Platform/D3DX9/D3DMathTypes.h"
#include "Platform/Types.h"

using D3DVALUE = float;
using LPD3DVECTOR = D3DVECTOR*;
using LPCGUID = const GUID*;

// --- Wave formats -----------------------------------------------------------------

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// Packed as in the multimedia headers: 18 bytes, cbSize extra bytes may follow.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    // For PCM this is nSamplesPerSec times nBlockAlign: 44,100 Hz in 16-bit stereo has 4 bytes a
    // frame and so 176,400 bytes a second.
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Counts the bytes behind the record, not the record itself, so copying a whole format takes
    // sizeof(WAVEFORMATEX) plus cbSize. Plain PCM needs no extra bytes.
    WORD cbSize;
};
// 14 bytes when packed. With natural alignment it would be padded to 16, which would push
// wBitsPerSample in PCMWAVEFORMAT from offset 14 to 16.
struct WAVEFORMAT {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
};
// Matches the first 16 bytes of WAVEFORMATEX field by field, so code that holds only this record
// must not read cbSize, which would lie past its end.
struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample;
};
#pragma pack(pop)
// Guards the packing: with 4-byte alignment the record would round up to 20 bytes, and the extra
// bytes would no longer start right behind cbSize.
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(PCMWAVEFORMAT) == 16);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// --- Records ----------------------------------------------------------------------

struct DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
// Twenty-four DWORDs without padding. A field added, dropped or widened changes the size that
// callers put in dwSize, and the build stops here.
static_assert(sizeof(DSCAPS) == 96);
using LPDSCAPS = DSCAPS*;

struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};
static_assert(sizeof(DSBCAPS) == 20);
using LPDSBCAPS = DSBCAPS*;

// dwSize is sizeof(DSBUFFERDESC): 40 bytes here, where pointers have 8 bytes.
struct DSBUFFERDESC {
    // The four DWORDs fill 16 bytes, the pointer 8 and the GUID 16, which makes 40 without
    // padding. The size also tells this record from DSBUFFERDESC1, so check it before reading
    // guid3DAlgorithm.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
// The older description without the 3-D algorithm, also accepted.
struct DSBUFFERDESC1 {
    // 24 bytes here: the same layout as DSBUFFERDESC up to and including lpwfxFormat, so the
    // shared fields can be read through either type.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

struct DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    D3DVALUE flMinDistance;
    D3DVALUE flMaxDistance;
    DWORD dwMode;
};
// Three vectors of 12 bytes and seven 4-byte fields: 36 + 28 = 64.
static_assert(sizeof(DS3DBUFFER) == 64);
using LPDS3DBUFFER = DS3DBUFFER*;
using LPCDS3DBUFFER = const DS3DBUFFER*;

struct DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    D3DVALUE flDistanceFactor;
    D3DVALUE flRolloffFactor;
    D3DVALUE flDopplerFactor;
};
// Four vectors and four 4-byte fields: 48 + 16 = 64. DS3DBUFFER has the same size, so dwSize
// cannot reveal that one record was passed for the other.
static_assert(sizeof(DS3DLISTENER) == 64);
using LPDS3DLISTENER = DS3DLISTENER*;
using LPCDS3DLISTENER = const DS3DLISTENER*;

// --- Flags ------------------------------------------------------------------------

inline constexpr DWORD DSSCL_NORMAL = 1;
// The cooperative levels are plain numbers, not bits: 3 is DSSCL_EXCLUSIVE, not DSSCL_NORMAL
// together with DSSCL_PRIORITY. Compare them by value, not with a mask.
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

inline constexpr DWORD DSCAPS_PRIMARYMONO = 0x00000001;
inline constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x00000002;
inline constexpr DWORD DSCAPS_PRIMARY8BIT = 0x00000004;
inline constexpr DWORD DSCAPS_PRIMARY16BIT = 0x00000008;
inline constexpr DWORD DSCAPS_CONTINUOUSRATE = 0x00000010;
inline constexpr DWORD DSCAPS_EMULDRIVER = 0x00000020;
inline constexpr DWORD DSCAPS_CERTIFIED = 0x00000040;
// The secondary-buffer bits are the primary ones shifted left by 8: stereo is 0x2 for the primary
// buffer and 0x200 for secondary ones.
inline constexpr DWORD DSCAPS_SECONDARYMONO = 0x00000100;
inline constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x00000200;
inline constexpr DWORD DSCAPS_SECONDARY8BIT = 0x00000400;
inline constexpr DWORD DSCAPS_SECONDARY16BIT = 0x00000800;

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr DWORD DSBCAPS_CTRLFX = 0x00000200;
inline constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
inline constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;
inline constexpr DWORD DSBCAPS_LOCDEFER = 0x00040000;
inline constexpr DWORD DSBCAPS_TRUEPLAYPOSITION = 0x00080000;

inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

// Status bits have their own numbering and must be translated, not copied: looping is 0x4 here but
// 0x1 in DSBPLAY_LOOPING, and LOCHARDWARE is 0x8 here but 0x4 among the DSBCAPS flags.
inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
inline constexpr DWORD DSBSTATUS_LOCHARDWARE = 0x00000008;
inline constexpr DWORD DSBSTATUS_LOCSOFTWARE = 0x00000010;
inline constexpr DWORD DSBSTATUS_TERMINATED = 0x00000020;

inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// A request for the rate of the buffer's own format, not a rate. It lies below DSBFREQUENCY_MIN,
// so it has to be handled before any range check.
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 200000;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_CENTER = 0;
inline constexpr LONG DSBPAN_RIGHT = 10000;
// Volumes are hundredths of a decibel and only attenuate: 0 leaves the samples as they are, -600
// is -6 dB or about half the amplitude, and -10000 is -100 dB.
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr DWORD DSBSIZE_MIN = 4;
// 268,435,455 bytes, so a valid buffer size also fits a signed 32-bit LONG.
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr DWORD DSSPEAKER_DIRECTOUT = 0x00000000;
inline constexpr DWORD DSSPEAKER_HEADPHONE = 0x00000001;
inline constexpr DWORD DSSPEAKER_MONO = 0x00000002;
inline constexpr DWORD DSSPEAKER_QUAD = 0x00000003;
inline constexpr DWORD DSSPEAKER_STEREO = 0x00000004;
inline constexpr DWORD DSSPEAKER_SURROUND = 0x00000005;
inline constexpr DWORD DSSPEAKER_5POINT1 = 0x00000006;
inline constexpr DWORD DSSPEAKER_7POINT1 = 0x00000007;
// Geometries are angles in degrees, here 5, 10, 20 and 180. They all fit the one byte that
// DSSPEAKER_COMBINED keeps for them.
inline constexpr DWORD DSSPEAKER_GEOMETRY_MIN = 0x00000005;
inline constexpr DWORD DSSPEAKER_GEOMETRY_NARROW = 0x0000000A;
inline constexpr DWORD DSSPEAKER_GEOMETRY_WIDE = 0x00000014;
inline constexpr DWORD DSSPEAKER_GEOMETRY_MAX = 0x000000B4;
// Puts the configuration in bits 0 to 7 and the geometry in bits 16 to 23: stereo (4) with the
// wide geometry (0x14) gives 0x00140004. Higher bits of either argument are dropped, so they
// cannot spill into the other field.
constexpr DWORD DSSPEAKER_COMBINED(DWORD config, DWORD geometry)
{
    return (config & 0xFF) | ((geometry & 0xFF) << 16);
}
constexpr DWORD DSSPEAKER_CONFIG(DWORD combined)
{
    return combined & 0xFF;
}
// Shifts before masking, so 0x00140004 gives 0x14. A value without a geometry gives 0, which is
// below DSSPEAKER_GEOMETRY_MIN.
constexpr DWORD DSSPEAKER_GEOMETRY(DWORD combined)
{
    return (combined >> 16) & 0xFF;
}

// Certified is the zero value, so compare with the constant instead of testing for non-zero.
inline constexpr DWORD DS_CERTIFIED = 0;
inline constexpr DWORD DS_UNCERTIFIED = 1;

inline constexpr DWORD DS3D_IMMEDIATE = 0;
// A deferred 3-D setting waits until the listener's CommitDeferredSettings, which lets several
// changes take effect together.
inline constexpr DWORD DS3D_DEFERRED = 1;
inline constexpr DWORD DS3DMODE_NORMAL = 0;
inline constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
inline constexpr DWORD DS3DMODE_DISABLE = 2;

// The smallest normal and the largest finite float. The lower limit is above zero, so a distance
// factor of 0 is out of range, unlike the rolloff and Doppler factors below, where 0 switches the
// effect off.
inline constexpr D3DVALUE DS3D_MINDISTANCEFACTOR = 1.175494351e-38F;
inline constexpr D3DVALUE DS3D_MAXDISTANCEFACTOR = 3.402823466e+38F;
inline constexpr D3DVALUE DS3D_DEFAULTDISTANCEFACTOR = 1.0F;
inline constexpr D3DVALUE DS3D_MINROLLOFFFACTOR = 0.0F;
inline constexpr D3DVALUE DS3D_MAXROLLOFFFACTOR = 10.0F;
inline constexpr D3DVALUE DS3D_DEFAULTROLLOFFFACTOR = 1.0F;
inline constexpr D3DVALUE DS3D_MINDOPPLERFACTOR = 0.0F;
inline constexpr D3DVALUE DS3D_MAXDOPPLERFACTOR = 10.0F;
inline constexpr D3DVALUE DS3D_DEFAULTDOPPLERFACTOR = 1.0F;
inline constexpr D3DVALUE DS3D_DEFAULTMINDISTANCE = 1.0F;
inline constexpr D3DVALUE DS3D_DEFAULTMAXDISTANCE = 1000000000.0F;
inline constexpr DWORD DS3D_MINCONEANGLE = 0;
inline constexpr DWORD DS3D_MAXCONEANGLE = 360;
// A full circle: with both cone angles at 360 each direction lies inside the cone, so the outside
// volume has no effect until the angles are narrowed.
inline constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;
inline constexpr LONG DS3D_DEFAULTCONEOUTSIDEVOLUME = DSBVOLUME_MAX;

// --- Result codes -----------------------------------------------------------------

constexpr HRESULT MAKE_DSHRESULT(uint32_t code)
{
    // Severity 1 sets the top bit, which makes the value negative and FAILED() true: code 30
    // becomes 0x8878001E.
    return MAKE_HRESULT(1, 0x878, code);
}

inline constexpr HRESULT DS_OK = S_OK;
// Severity 0 makes this a success code, 0x0878000A: SUCCEEDED() accepts it, but a comparison with
// DS_OK does not. DSERR_ALLOCATED has the same code 10 and differs only in the severity bit.
inline constexpr HRESULT DS_NO_VIRTUALIZATION = MAKE_HRESULT(0, 0x878, 10);
inline constexpr HRESULT DS_INCOMPLETE = MAKE_HRESULT(0, 0x878, 20);
inline constexpr HRESULT DSERR_ALLOCATED = MAKE_DSHRESULT(10);
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = MAKE_DSHRESULT(30);
// The same value as the general COM code, as with the other DSERR names set to an E_ constant. A
// switch that lists both names has a duplicate case and does not compile.
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_INVALIDCALL = MAKE_DSHRESULT(50);
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = MAKE_DSHRESULT(70);
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_BADFORMAT = MAKE_DSHRESULT(100);
inline constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DSERR_NODRIVER = MAKE_DSHRESULT(120);
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = MAKE_DSHRESULT(130);
inline constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT DSERR_BUFFERLOST = MAKE_DSHRESULT(150);
inline constexpr HRESULT DSERR_OTHERAPPHASPRIO = MAKE_DSHRESULT(160);
inline constexpr HRESULT DSERR_UNINITIALIZED = MAKE_DSHRESULT(170);
inline constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
inline constexpr HRESULT DSERR_ACCESSDENIED = E_ACCESSDENIED;
inline constexpr HRESULT DSERR_BUFFERTOOSMALL = MAKE_DSHRESULT(180);
inline constexpr HRESULT DSERR_DS8_REQUIRED = MAKE_DSHRESULT(190);
inline constexpr HRESULT DSERR_SENDLOOP = MAKE_DSHRESULT(200);
inline constexpr HRESULT DSERR_BADSENDBUFFERGUID = MAKE_DSHRESULT(210);
inline constexpr HRESULT DSERR_FXUNAVAILABLE = MAKE_DSHRESULT(220);
inline constexpr HRESULT DSERR_OBJECTNOTFOUND = MAKE_DSHRESULT(4449);

// --- Identifiers ------------------------------------------------------------------

inline constexpr IID IID_IDirectSound{
    0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound8{
    0xC50A7E93, 0xF395, 0x4834, {0x9E, 0xF6, 0x7F, 0xA9, 0x9D, 0xE5, 0x09, 0x66}};
inline constexpr IID IID_IDirectSoundBuffer{
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DListener{
    0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
// An equal identifier, not a second one, just as the interface types are aliases: a QueryInterface
// that compares with one name answers both.
inline constexpr IID IID_IDirectSound3DListener8 = IID_IDirectSound3DListener;
inline constexpr IID IID_IDirectSound3DBuffer{
    0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSound3DBuffer8 = IID_IDirectSound3DBuffer;

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Equal to GUID_NULL, so a description cleared to zero asks for the default algorithm.
inline constexpr GUID DS3DALG_DEFAULT = GUID_NULL;
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION{
    0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DS3DALG_HRTF_FULL{
    0xC2413340, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DS3DALG_HRTF_LIGHT{
    0xC2413342, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DSDEVID_DefaultPlayback{
    0xDEF00000, 0x9C6D, 0x47AD, {0xAF, 0xF1, 0x4D, 0xDA, 0x8F, 0x2B, 0x5C, 0x03}};
