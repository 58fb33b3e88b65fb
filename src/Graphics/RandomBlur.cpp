// CRandomBlur: construction, the blur amount and the ping-pong passes.
#include "Engine/Graphics/RandomBlur.h"

#include "BlurRenderLog.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/Random.h"
#include "RandomBlurOffsets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// The fixed-function pipeline carries at most eight coordinate sets.
constexpr int kMaxCoordinateSets = 8;
// Displacements below this count as no blur. The smallest one SetTotalBlur sets for a positive
// amount, 0.000001, is ten times larger and so still passes.
constexpr float kNoDisplacement = 0.0000001f;

// The amount at which SetTotalBlur reaches the full iteration and step counts is the threshold;
// above it only the displacement grows.
struct TBlurLimits {
    int maxIterations = 5;
    int maxSteps = 4;
    float displacementFactor = 0.0001f;
    int threshold = 5;
};

// One set serves all blurs. Constructing a blur with a device and a source puts the defaults back,
// and SetLimits takes effect at the next SetTotalBlur.
TBlurLimits g_Limits;
} // namespace

// Shared by every blur and refilled by each constructor.
std::vector<std::array<float, 2>> g_BlurOffsetTable;

namespace {

float Uniform(float low, float high)
{
    return low + static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE) * (high - low);
}

// The lower bound keeps the logarithm finite. The radius is largest at 0.0001, about 4.29, so
// table entries stay within that distance on either axis.
float GaussianRadius()
{
    return std::sqrt(-2.0f * std::log(Uniform(0.0001f, 0.9999f)));
}

float RandomCosine()
{
    return std::cos(2.0f * std::numbers::pi_v<float> * Uniform(0.0f, 1.0f));
}

} // namespace

CRandomBlur::CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int size, int unused,
                         bool modulate)
    : CRandomBlur(device, source, size, size, unused, modulate)
{
}

CRandomBlur::CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int height, int width,
                         int /*unused*/, bool modulate)
    : m_pSource(source), m_pDevice(device), m_bModulate(modulate)
{
    // Without a device or source nothing else is set up, and Render returns null.
    if (device == nullptr || source == nullptr) {
        m_bUsable = false;
        return;
    }
    // A trial save, to learn whether this device's state can be saved at all. Nothing is
    // redirected here, so the saved state is dropped again.
    if (!SaveTarget())
        m_bUsable = false;
    m_Saved.Forget();

    D3DSURFACE_DESC desc{};
    source->GetLevelDesc(0, &desc);
    m_Width = static_cast<int>(desc.Width);
    m_Height = static_cast<int>(desc.Height);
    // The given size replaces that of the source only when both values are nonzero; a negative
    // value counts by its magnitude. A request of 0 by 256 therefore keeps the source's size.
    if (width != 0 && height != 0) {
        m_Width = std::abs(width);
        m_Height = std::abs(height);
    }
    if (m_Width == 0 || m_Height == 0)
        LogPrintf("CRandomBlur constructor. Width: %u; Height: %u\n", static_cast<unsigned>(m_Width),
                  static_cast<unsigned>(m_Height));

    // Two targets, because a pass cannot read the texture it draws into. The Direct3D textures
    // themselves are created at the first GetTexture.
    for (ComReference<CManagedTexture>& target : m_Targets)
        target = ComReference<CManagedTexture>(
            new CManagedTexture(m_Width, m_Height, 1, desc.Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT));
    m_Rect = {0, 0, m_Width, m_Height};
    m_Viewport = {0, 0, static_cast<DWORD>(m_Width), static_cast<DWORD>(m_Height), 0.0f, 1.0f};

    FillOffsetTable();
    g_Limits = TBlurLimits{};
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    m_MaxSimultaneousTextures =
        std::clamp(static_cast<int>(caps.MaxSimultaneousTextures), 1, kMaxCoordinateSets);
    // Four floats of position, then a (u, v) pair per texture. With eight textures that is 20
    // floats or 80 bytes a vertex, and 120 floats for the six vertices of the quad.
    m_StrideFloats = 4 + 2 * m_MaxSimultaneousTextures;
    m_Stride = m_StrideFloats * static_cast<int>(sizeof(float));
    m_Vertices.assign(6 * static_cast<size_t>(m_StrideFloats), 0.0f);
}

CRandomBlur::~CRandomBlur() = default;

// Standard normal pairs by the Box-Muller form, drawn in a fixed order so that a
// seeded generator gives the same table.
void CRandomBlur::FillOffsetTable()
{
    g_BlurOffsetTable.clear();
    g_BlurOffsetTable.reserve(kBlurOffsetTableSize);
    for (int i = 0; i < kBlurOffsetTableSize; ++i) {
        const float r1 = GaussianRadius();
        const float c1 = RandomCosine();
        const float r2 = GaussianRadius();
        const float c2 = RandomCosine();
        g_BlurOffsetTable.push_back({c2 * r2, c1 * r1});
    }
}

void CRandomBlur::SetLimits(int maxIterations, int maxSteps, float displacementFactor, int threshold)
{
    g_Limits = {maxIterations, maxSteps, displacementFactor, threshold};
}

// Turns one amount into iterations, steps and displacement. With the default limits an amount of 3
// gives a share of 0.6, hence 3 iterations and 2 steps, as fractions are cut off. An amount of 1
// ends with 0 steps, and Render then returns the source unblurred.
void CRandomBlur::SetTotalBlur(int amount)
{
    if (amount != m_LastBlurAmount)
        m_bResultValid = false;
    m_LastBlurAmount = amount;
    const TBlurLimits& limits = g_Limits;
    if (amount <= 0) {
        m_Iterations = 0;
        m_Steps = 0;
        m_Displacement = 0.0f;
    } else if (amount < limits.threshold) {
        const float share = static_cast<float>(amount) * (1.0f / static_cast<float>(limits.threshold));
        m_Iterations = static_cast<int>(static_cast<float>(limits.maxIterations) * share);
        m_Steps = static_cast<int>(static_cast<float>(limits.maxSteps) * share);
        m_Displacement = 0.000001f;
    } else {
        // An amount of 15 with the default limits gives a displacement of 10 * 0.0001 + 0.000001 =
        // 0.001001.
        m_Iterations = limits.maxIterations;
        m_Steps = limits.maxSteps;
        m_Displacement =
            static_cast<float>(amount - limits.threshold) * limits.displacementFactor + 0.000001f;
    }
}

// Sets the values directly, bypassing the limits. Negative counts become zero, and a kept result
// is discarded only if some value really changes.
void CRandomBlur::SetParams(int iterations, int steps, float displacement)
{
    iterations = std::max(iterations, 0);
    steps = std::max(steps, 0);
    if (iterations != m_Iterations || steps != m_Steps || displacement != m_Displacement)
        m_bResultValid = false;
    m_Iterations = iterations;
    m_Steps = steps;
    m_Displacement = displacement;
}

// Resizes only the quad that is drawn; targets and viewport keep the size from construction.
void CRandomBlur::SetSize(int right, int bottom)
{
    m_Rect.right = right;
    m_Rect.bottom = bottom;
}

// The count sits in its own bit field of the vertex format: two sets give D3DFVF_XYZRHW | 0x200. A
// count out of range is logged and yields a format with position only.
DWORD CRandomBlur::GetTextureFVF(int count)
{
    if (count == 0)
        return 0;
    if (count < 1 || count > kMaxCoordinateSets) {
        LogPrintf("CRandomBlur::GetTextureFVF bad texture count %d.\n", count);
        return D3DFVF_XYZRHW;
    }
    return D3DFVF_XYZRHW | (static_cast<DWORD>(count) << D3DFVF_TEXCOUNT_SHIFT);
}

// Only the parity of the index matters. Pass i writes target i % 2, so GetTarget(i + 1) is what
// the pass before it wrote. After 5 passes the last one wrote target 0, which is also
// GetTarget(6).
IDirect3DTexture9* CRandomBlur::GetTarget(int index) const
{
    const ComReference<CManagedTexture>& target = m_Targets[static_cast<size_t>(index) % 2];
    return target ? target->GetTexture() : nullptr;
}

// The device's target, depth surface and viewport, for RestoreTarget.
bool CRandomBlur::SaveTarget()
{
    // A failure does not stop the later saves, so as much as possible is there to be restored.
    bool saved = true;
    if (FAILED(m_Saved.SaveTarget(m_pDevice))) {
        BlurRenderLog::LogError();
        saved = false;
    }
    if (FAILED(m_Saved.SaveDepth(m_pDevice))) {
        BlurRenderLog::LogError();
        saved = false;
    }
    if (FAILED(m_Saved.SaveViewport(m_pDevice)))
        saved = false;
    return saved;
}

HRESULT CRandomBlur::RestoreTarget()
{
    if (const HRESULT hr = m_Saved.Restore(); FAILED(hr)) {
        BlurRenderLog::LogError();
        m_bUsable = false;
        return hr;
    }
    return D3D_OK;
}

// Returns the source when there is nothing to blur, otherwise the target of the last pass, or null
// on failure. The target belongs to the blur, and a later Render can draw over it.
IDirect3DTexture9* CRandomBlur::Render()
{
    if (!m_bUsable)
        return nullptr;
    // A failed save leaves the blur unusable from the next call on; this one still draws.
    if (!SaveTarget())
        m_bUsable = false;
    if (m_Steps == 0 || m_Iterations == 0 || std::fabs(m_Displacement) < kNoDisplacement) {
        RestoreTarget();
        return m_pSource;
    }
    // The earlier result still stands only if no parameter changed and the source was not marked
    // as changed.
    if (m_bReuse && m_bResultValid && !m_bSourceChanged) {
        m_Saved.Forget(); // nothing was redirected
        return GetTarget(m_Iterations + 1);
    }

    m_bSourceChanged = false;
    for (int iteration = 0; iteration < m_Iterations; ++iteration) {
        IDirect3DTexture9* input = iteration == 0 ? m_pSource : GetTarget(iteration + 1);
        // A failed pass puts the device's own target back before giving up, and later calls return
        // null at once.
        if (FAILED(RenderIteration(input, m_Targets[static_cast<size_t>(iteration % 2)].Get(), iteration))) {
            BlurRenderLog::LogError();
            m_bUsable = false;
            RestoreTarget();
            return nullptr;
        }
    }
    if (FAILED(RestoreTarget()))
        return nullptr;
    // Set only after all passes and the restore, so an aborted run is not reused.
    m_bResultValid = true;
    return GetTarget(m_Iterations + 1);
}
