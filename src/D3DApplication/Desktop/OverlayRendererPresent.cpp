// Overlay renderer: packing frames into the overlay's YUV macropixels.
#include "OverlayRenderer.h"

namespace {

// Pixels are read as 4 bytes in the order blue, green, red and one byte that no conversion looks
// at.
constexpr int kPixelBytes = 4;
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kLumaOffset = 16;
constexpr int kChromaOffset = 128;

// Integer BT.601 studio range, shifts by 7.
int Luma(const BYTE* pixel)
{
    // Each term is shifted on its own, so each drops its own fraction. White gives 63 + 25 + 129 +
    // 16 = 233 and black gives 16, so the result fits a byte without clamping.
    return ((pixel[kRed] * 32) >> 7) + ((pixel[kBlue] * 13) >> 7) + ((pixel[kGreen] * 65) >> 7) + kLumaOffset;
}
int BlueDifference(const BYTE* pixel)
{
    // Blue counts for and red and green count against, around the neutral 128. Pure blue gives 111
    // + 128 = 239, full red with full green gives 128 - 37 - 73 = 18, so no clamp is needed before
    // the cast in Write.
    return ((pixel[kBlue] * 56) >> 7) - ((pixel[kRed] * 19) >> 7) - ((pixel[kGreen] * 37) >> 7) +
           kChromaOffset;
}
int RedDifference(const BYTE* pixel)
{
    return ((pixel[kRed] * 56) >> 7) - ((pixel[kGreen] * 47) >> 7) - ((pixel[kBlue] * 9) >> 7) +
           kChromaOffset;
}

// Two neighbouring pixels packed into 4 bytes: each keeps its own luma, and both share one u and
// one v.
struct Macropixel {
    int u;
    int y0;
    int v;
    int y1;
};

void Write(BYTE* out, const Macropixel& m, bool uyvy)
{
    // The same four values in the two byte orders: U Y V Y here, Y U Y V in the other branch. A
    // wrong flag would swap brightness with colour.
    if (uyvy) {
        out[0] = static_cast<BYTE>(m.u);
        out[1] = static_cast<BYTE>(m.y0);
        out[2] = static_cast<BYTE>(m.v);
        out[3] = static_cast<BYTE>(m.y1);
    } else {
        out[0] = static_cast<BYTE>(m.y0);
        out[1] = static_cast<BYTE>(m.u);
        out[2] = static_cast<BYTE>(m.y1);
        out[3] = static_cast<BYTE>(m.v);
    }
}

Macropixel FromRgb(const BYTE* first, const BYTE* second)
{
    // Only the chroma is averaged over the pair; 239 beside 18 gives 257 >> 1 = 128.
    return {(BlueDifference(first) + BlueDifference(second)) >> 1, Luma(first),
            (RedDifference(first) + RedDifference(second)) >> 1, Luma(second)};
}

// The shader left Y in red, V in green and U in blue.
Macropixel FromShader(const BYTE* first, const BYTE* second)
{
    // The bytes are converted already, so they are only regrouped, with the shared chroma
    // averaged. Running FromRgb on such a frame would convert it twice.
    return {(first[kBlue] + second[kBlue]) / 2, first[kRed], (first[kGreen] + second[kGreen]) / 2,
            second[kRed]};
}

Macropixel FromRgbFloat(const BYTE* first, const BYTE* second)
{
    // The float weights come close to the top of the studio range: white gives 0.859 x 255 + 16,
    // cut to 235, where the integer Luma gives 233.
    const auto luma = [](const BYTE* p) {
        return static_cast<int>(0.257f * p[kRed] + 0.504f * p[kGreen] + 0.098f * p[kBlue] + kLumaOffset);
    };
    // Sums of both pixels, not averages: the chroma weights below are already halved (0.2195 for
    // 0.439), which takes the place of dividing by two. For a grey pair the weights cancel and
    // leave the 128 offset.
    const float red = static_cast<float>(first[kRed] + second[kRed]);
    const float green = static_cast<float>(first[kGreen] + second[kGreen]);
    const float blue = static_cast<float>(first[kBlue] + second[kBlue]);
    return {static_cast<int>(0.2195f * blue - 0.074f * red - 0.1455f * green + kChromaOffset), luma(first),
            static_cast<int>(0.2195f * red - 0.184f * green - 0.0355f * blue + kChromaOffset), luma(second)};
}

// Each source row starts at row x width x 4: an odd width drops its last column
// without shearing the rows below.
template <typename Convert>
void Pack(const BYTE* bits, int width, int height, BYTE* surface, LONG pitch, bool uyvy, bool bottomUp,
          Convert convert)
{
    const int pairs = width / 2;
    for (int y = 0; y < height; ++y) {
        const BYTE* source = bits + static_cast<size_t>(y) * width * kPixelBytes;
        // The surface steps by its own pitch, which may be larger than the packed row. With
        // bottomUp and a height of 480, source row 0 lands in surface row 479. The product is
        // signed and pointer-wide.
        BYTE* row = surface + static_cast<ptrdiff_t>(bottomUp ? height - 1 - y : y) * pitch;
        for (int pair = 0; pair < pairs; ++pair, source += 2 * kPixelBytes)
            Write(row + pair * kPixelBytes, convert(source, source + kPixelBytes), uyvy);
    }
}

} // namespace

HRESULT OverlayRenderer::Present(const void* bits)
{
    // The flag must match what the caller put into the bits, as both kinds arrive as the same
    // untyped pointer.
    return m_bShaderFrames ? PresentShaderFrame(bits) : PresentRgbFrame(bits);
}

// Brings back whichever surfaces were lost and goes on without touching the others. All three
// pointers must be set. The first failed Restore ends the loop, so the rest are tried when the
// next frame calls again.
HRESULT OverlayRenderer::RestoreSurfaces()
{
    bool restored = false;
    for (IDirectDrawSurface7* surface : {m_pPrimary, m_pOverlay, m_pBack}) {
        if (surface->IsLost() != DDERR_SURFACELOST)
            continue;
        if (surface->Restore() != DD_OK)
            return E_FAIL;
        restored = true;
    }
    // The overlay went with its surfaces; shown again only when it had been shown.
    if (restored && m_bKeyColorSet)
        SetKeyColor(m_dwKeyColor);
    return S_OK;
}

// On success the back buffer stays locked and the caller must unlock it; on null it is not locked
// and pitch is left as it was.
BYTE* OverlayRenderer::LockBack(LONG& pitch)
{
    DDSURFACEDESC2 desc{};
    // DirectDraw checks the structure size and refuses a description without it.
    desc.dwSize = sizeof(desc);
    if (m_pBack->Lock(nullptr, &desc, DDLOCK_WRITEONLY, nullptr) != DD_OK)
        return nullptr;
    if (desc.lpSurface == nullptr) {
        // The lock itself succeeded, so it has to be released even though there is nothing to
        // write to.
        m_pBack->Unlock(nullptr);
        return nullptr;
    }
    pitch = desc.lPitch;
    return static_cast<BYTE*>(desc.lpSurface);
}

// Both frame kinds go through the back buffer and a flip; only the conversion differs.
template <typename Convert> HRESULT OverlayRenderer::PresentPacked(const void* bits, Convert convert)
{
    if (m_pBack == nullptr || FAILED(RestoreSurfaces()))
        return E_FAIL;
    LONG pitch = 0;
    BYTE* surface = LockBack(pitch);
    if (surface == nullptr)
        return E_FAIL;
    Pack(static_cast<const BYTE*>(bits), m_nWidth, m_nHeight, surface, pitch, PacksUyvy(), false, convert);
    // A locked surface cannot be flipped, so the unlock comes first.
    m_pBack->Unlock(nullptr);
    // DDFLIP_WAIT lets the call wait while an earlier flip is still pending instead of returning
    // at once.
    m_pOverlay->Flip(nullptr, DDFLIP_WAIT);
    return S_OK;
}

HRESULT OverlayRenderer::PresentRgbFrame(const void* bits)
{
    return PresentPacked(bits, FromRgb);
}

HRESULT OverlayRenderer::PresentShaderFrame(const void* bits)
{
    return PresentPacked(bits, FromShader);
}

// Writes straight into the overlay surface, last row first, with no back buffer and no flip. It
// does not call RestoreSurfaces, so a lost surface fails the Lock and gives E_FAIL.
HRESULT OverlayRenderer::PresentRgbFrameFloat(const void* bits)
{
    if (m_pOverlay == nullptr)
        return E_FAIL;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    if (m_pOverlay->Lock(nullptr, &desc, DDLOCK_WRITEONLY, nullptr) != DD_OK)
        return E_FAIL;
    if (desc.lpSurface == nullptr) {
        m_pOverlay->Unlock(nullptr);
        return E_FAIL;
    }
    Pack(static_cast<const BYTE*>(bits), m_nWidth, m_nHeight, static_cast<BYTE*>(desc.lpSurface), desc.lPitch,
         PacksUyvy(), true, FromRgbFloat);
    m_pOverlay->Unlock(nullptr);
    return S_OK;
}
