/*
 * Implements the effect object: it stores parameter values, and passes turn them into device
 * state. Setters only change the stored values; BeginPass then sets the pass's render states and
 * shaders and uploads the parameters, matching shader constants to parameters by name. Calls must
 * run Begin, then BeginPass and EndPass for each pass, then End. Begin records the device states
 * that the technique's passes may change, as far as its flags allow, and End puts them back.
 */
#include "Platform/D3DXEffect/Effect.h"

#include "Platform/D3DXEffect/EffectSavedStates.h"

#include "Platform/D3DX9Math.h"
#include "Platform/Shaders/ConstantTableUpload.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Platform::Effect {
namespace {

bool SameNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsTextureType(D3DXPARAMETER_TYPE type)
{
    // Relies on the enum order: the texture types run from 5 to 9, and the sampler types start at
    // 10 and are excluded.
    return type >= D3DXPT_TEXTURE && type <= D3DXPT_TEXTURECUBE;
}

// One effect parameter with its current value. Numeric parameters use values and texture
// parameters use texture; a sampler parameter names its texture parameter in desc.samplerTexture.
// The object must not move in memory, because callers hold the address of handle.
struct Parameter {
    ParameterDesc desc;
    std::vector<float> values; // numeric parameters, D3DX order
    IDirect3DBaseTexture9* texture = nullptr;
    char handle = 0; // its address is the parameter's handle
};

class EffectObject final : public RefCounted<ID3DXEffect> {
public:
    EffectObject(IDirect3DDevice9* device, EffectDesc desc, std::vector<std::vector<CompiledPass>> passes)
        : m_device(device), m_passes(std::move(passes))
    {
        m_device->AddRef();
        m_parameters.reserve(desc.parameters.size());
        for (ParameterDesc& parameterDesc : desc.parameters) {
            auto parameter = std::make_unique<Parameter>();
            // Copied before desc is moved from. The defaults also fix the size of values, since no
            // setter resizes it, and a parameter without defaults is not numeric for the setters.
            parameter->values = parameterDesc.defaults;
            parameter->desc = std::move(parameterDesc);
            // The vector owns pointers, so a Parameter, and with it the handle's address, stays in
            // place even if the vector reallocates.
            m_parameters.push_back(std::move(parameter));
        }
    }

    ~EffectObject() override
    {
        // Restore is not called here: End has to come before the last Release if the device is to
        // get its saved states back.
        m_saved.Clear();
        for (auto& parameter : m_parameters)
            ReleaseAndClear(parameter->texture);
        m_device->Release();
    }

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        return QueryInterfaceFor(riid, IID_IUnknown, ppvObject);
    }

    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) override
    {
        // Only top-level parameters can be searched, so a parent handle finds nothing. When
        // several parameters share a semantic, the first declared one is returned.
        if (hParameter != nullptr || pSemantic == nullptr)
            return nullptr;
        for (const auto& parameter : m_parameters)
            if (!parameter->desc.semantic.empty() && SameNoCase(parameter->desc.semantic, pSemantic))
                return &parameter->handle;
        return nullptr;
    }

    HRESULT SetFloat(D3DXHANDLE hParameter, FLOAT f) override
    {
        Parameter* parameter = Numeric(hParameter);
        if (parameter == nullptr)
            return D3DERR_INVALIDCALL;
        // Only the first component changes; the others of a vector or matrix keep their values.
        // Numeric has made sure that there is one.
        parameter->values[0] = f;
        return S_OK;
    }

    HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) override
    {
        Parameter* parameter = Numeric(hParameter);
        if (parameter == nullptr || pVector == nullptr)
            return D3DERR_INVALIDCALL;
        const float v[4] = {pVector->x, pVector->y, pVector->z, pVector->w};
        // Cuts the vector to the parameter: a float3 takes x, y and z and drops w. With more than
        // four values, those after the fourth stay as they are.
        const size_t count = std::min<size_t>(4, parameter->values.size());
        std::copy(v, v + count, parameter->values.begin());
        return S_OK;
    }

    HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) override
    {
        Parameter* parameter = Numeric(hParameter);
        if (parameter == nullptr || pMatrix == nullptr ||
            parameter->desc.parameterClass != D3DXPC_MATRIX_ROWS)
            return D3DERR_INVALIDCALL;
        // Takes the upper left rows x columns part, packed without gaps: in a 4x3 parameter,
        // m[2][1] goes to values[2 * 3 + 1], which is values[7]. This needs at least rows *
        // columns defaults.
        const UINT rows = parameter->desc.rows, columns = parameter->desc.columns;
        for (UINT r = 0; r < rows; ++r)
            for (UINT c = 0; c < columns; ++c)
                parameter->values[r * columns + c] = pMatrix->m[r][c];
        return S_OK;
    }

    HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) override
    {
        Parameter* parameter = Find(hParameter);
        if (parameter == nullptr || !IsTextureType(parameter->desc.type))
            return D3DERR_INVALIDCALL;
        // The new reference is taken before the old one is released. Setting the same texture
        // again could otherwise destroy it in between.
        if (pTexture != nullptr)
            pTexture->AddRef();
        ReleaseAndClear(parameter->texture);
        parameter->texture = pTexture;
        return S_OK;
    }

    HRESULT GetFloat(D3DXHANDLE hParameter, FLOAT* pf) override
    {
        const Parameter* parameter = Numeric(hParameter);
        if (parameter == nullptr || pf == nullptr)
            return D3DERR_INVALIDCALL;
        *pf = parameter->values[0];
        return S_OK;
    }

    HRESULT GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) override
    {
        const Parameter* parameter = Numeric(hParameter);
        if (parameter == nullptr || pVector == nullptr)
            return D3DERR_INVALIDCALL;
        float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::copy_n(parameter->values.begin(), std::min<size_t>(4, parameter->values.size()), v);
        *pVector = D3DXVECTOR4(v[0], v[1], v[2], v[3]);
        return S_OK;
    }

    HRESULT GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) override
    {
        const Parameter* parameter = Numeric(hParameter);
        if (parameter == nullptr || pMatrix == nullptr ||
            parameter->desc.parameterClass != D3DXPC_MATRIX_ROWS)
            return D3DERR_INVALIDCALL;
        // The cells outside rows x columns keep their identity values: for a 4x3 parameter the
        // last column reads 0, 0, 0, 1.
        D3DXMatrixIdentity(pMatrix);
        const UINT rows = parameter->desc.rows, columns = parameter->desc.columns;
        for (UINT r = 0; r < rows; ++r)
            for (UINT c = 0; c < columns; ++c)
                pMatrix->m[r][c] = parameter->values[r * columns + c];
        return S_OK;
    }

    HRESULT GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) override
    {
        const Parameter* parameter = Find(hParameter);
        if (parameter == nullptr || ppTexture == nullptr || !IsTextureType(parameter->desc.type))
            return D3DERR_INVALIDCALL;
        *ppTexture = parameter->texture;
        // The caller gets a reference of its own and has to release it. An unset texture gives
        // null with S_OK.
        if (parameter->texture != nullptr)
            parameter->texture->AddRef();
        return S_OK;
    }

    HRESULT Begin(UINT* pPasses, DWORD Flags) override
    {
        // The check for an empty m_passes also protects Technique, which calls front and is
        // reached only after a successful Begin.
        if (m_begun || m_passes.empty())
            return D3DERR_INVALIDCALL;
        if (pPasses != nullptr)
            *pPasses = static_cast<UINT>(Technique().size());
        // Has to run before the first Apply, while the device still holds the caller's states.
        // When it is skipped, m_saved is still as the last Restore cleared it, so End has nothing
        // to put back.
        if ((Flags & D3DXFX_DONOTSAVESTATE) == 0)
            Save(Flags);
        m_begun = true;
        return S_OK;
    }

    HRESULT BeginPass(UINT Pass) override
    {
        if (!m_begun || m_inPass || Pass >= Technique().size())
            return D3DERR_INVALIDCALL;
        // Parameters reach the device only here. A value set between BeginPass and EndPass is
        // stored but takes effect at the next BeginPass.
        Apply(Technique()[Pass]);
        m_inPass = true;
        return S_OK;
    }

    HRESULT EndPass() override
    {
        if (!m_inPass)
            return D3DERR_INVALIDCALL;
        // The device is left as it is, so a render state set by this pass stays on for the next
        // one unless that pass sets it too.
        m_inPass = false;
        return S_OK;
    }

    HRESULT End() override
    {
        if (!m_begun)
            return D3DERR_INVALIDCALL;
        // Also ends a pass that is still open, as both flags are cleared below.
        Restore();
        m_begun = m_inPass = false;
        return S_OK;
    }

private:
    // The first technique is the current one.
    const std::vector<CompiledPass>& Technique() const { return m_passes.front(); }

    // The parameter of a handle of this effect; null for any other handle.
    Parameter* Find(D3DXHANDLE handle) const
    {
        if (handle == nullptr)
            return nullptr;
        // Compares addresses, not text, so a parameter's name is not accepted as a handle, and a
        // handle from another effect finds nothing.
        for (const auto& parameter : m_parameters)
            if (&parameter->handle == handle)
                return parameter.get();
        return nullptr;
    }
    Parameter* Numeric(D3DXHANDLE handle) const
    {
        Parameter* parameter = Find(handle);
        // Callers rely on values being non-empty, since they read or write values[0] without a
        // check.
        return parameter != nullptr && !parameter->values.empty() ? parameter : nullptr;
    }
    Parameter* FindByName(const std::string& name) const
    {
        for (const auto& parameter : m_parameters)
            if (parameter->desc.name == name)
                return parameter.get();
        return nullptr;
    }

    // The device stage of a sampler register of a shader.
    static DWORD SamplerStage(bool pixel, UINT index)
    {
        // Pixel register 2 is stage 2, while vertex register 0 is D3DVERTEXTEXTURESAMPLER0, so the
        // two shaders never share a stage.
        return pixel ? index : D3DVERTEXTEXTURESAMPLER0 + index;
    }

    void Save(DWORD flags)
    {
        m_saved.Clear();
        // Covers all passes, since End restores once for the whole technique. A state that several
        // passes set is recorded once, and one the device will not report is left out and not
        // restored.
        for (const CompiledPass& pass : Technique())
            for (const StateAssignment& assignment : pass.renderStates) {
                const auto state = static_cast<D3DRENDERSTATETYPE>(assignment.state);
                const bool known = std::any_of(m_saved.renderStates.begin(), m_saved.renderStates.end(),
                                               [&](const auto& saved) { return saved.first == state; });
                DWORD value = 0;
                if (!known && SUCCEEDED(m_device->GetRenderState(state, &value)))
                    m_saved.renderStates.emplace_back(state, value);
            }
        // The shader getters add references, which m_saved holds until it is cleared. Shader
        // constant registers are not recorded, so they keep what the last pass uploaded.
        if ((flags & D3DXFX_DONOTSAVESHADERSTATE) == 0) {
            m_saved.shaders = true;
            m_device->GetVertexShader(&m_saved.vertexShader);
            m_device->GetPixelShader(&m_saved.pixelShader);
        }
        if ((flags & D3DXFX_DONOTSAVESAMPLERSTATE) == 0)
            for (const CompiledPass& pass : Technique()) {
                SaveSamplers(pass.vertexShader.get(), false);
                SaveSamplers(pass.pixelShader.get(), true);
            }
    }

    void SaveSamplers(const CompiledShader* shader, bool pixel)
    {
        if (shader == nullptr)
            return;
        for (const ShaderConstant& constant : shader->table.constants) {
            const Parameter* sampler = FindByName(constant.name);
            // The same test decides in Upload which stages get bound, so the two have to change
            // together, or a pass could alter a stage that End does not restore.
            if (constant.registerSet != D3DXRS_SAMPLER || sampler == nullptr)
                continue;
            const DWORD stage = SamplerStage(pixel, constant.registerIndex);
            // Several passes or shaders can use one stage. Its texture is read the first time
            // only, while states that a later sampler adds are appended to the same entry.
            SavedStates::Sampler* saved = m_saved.FindSampler(stage);
            if (saved == nullptr) {
                saved = &m_saved.AddSampler(stage);
                m_device->GetTexture(stage, &saved->texture);
            }
            for (const StateAssignment& assignment : sampler->desc.samplerStates) {
                const auto type = static_cast<D3DSAMPLERSTATETYPE>(assignment.state);
                DWORD value = 0;
                if (std::none_of(saved->states.begin(), saved->states.end(),
                                 [&](const auto& s) { return s.first == type; }) &&
                    SUCCEEDED(m_device->GetSamplerState(stage, type, &value)))
                    saved->states.emplace_back(type, value);
            }
        }
    }

    void Restore()
    {
        for (const auto& [state, value] : m_saved.renderStates)
            m_device->SetRenderState(state, value);
        // Without this flag the two shader pointers would be null because they were never read,
        // and setting them would remove the caller's shaders.
        if (m_saved.shaders) {
            m_device->SetVertexShader(m_saved.vertexShader);
            m_device->SetPixelShader(m_saved.pixelShader);
        }
        for (size_t i = 0; i < m_saved.samplerCount; ++i) {
            const SavedStates::Sampler& sampler = m_saved.samplers[i];
            m_device->SetTexture(sampler.stage, sampler.texture);
            for (const auto& [type, value] : sampler.states)
                m_device->SetSamplerState(sampler.stage, type, value);
        }
        // Comes last, because the calls above still use the saved shaders and textures.
        m_saved.Clear();
    }

    void Apply(const CompiledPass& pass)
    {
        for (const StateAssignment& assignment : pass.renderStates)
            m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(assignment.state), assignment.value);
        // A pass that binds no vertex shader keeps the device's current one and uploads nothing
        // for it. A pass that binds a null one sets null, and Upload returns at once. The pixel
        // shader follows the same rule.
        if (pass.setsVertexShader) {
            m_device->SetVertexShader(pass.vertexShader ? pass.vertexShader->vertex : nullptr);
            Upload(pass.vertexShader.get(), false);
        }
        if (pass.setsPixelShader) {
            m_device->SetPixelShader(pass.pixelShader ? pass.pixelShader->pixel : nullptr);
            Upload(pass.pixelShader.get(), true);
        }
    }

    // Every parameter the shader reads into the registers its table names, every
    // sampler's texture and states into its stage.
    void Upload(const CompiledShader* shader, bool pixel)
    {
        if (shader == nullptr)
            return;
        for (const ShaderConstant& constant : shader->table.constants) {
            const Parameter* parameter = FindByName(constant.name);
            // A shader constant without a parameter of its name is skipped, and its registers keep
            // what the device holds.
            if (parameter == nullptr)
                continue;
            if (constant.registerSet == D3DXRS_SAMPLER) {
                BindSampler(*parameter, SamplerStage(pixel, constant.registerIndex));
                continue;
            }
            if (parameter->values.empty())
                continue;
            PackConstantRegisters(constant, parameter->values.data(), parameter->values.size(), m_registers);
            if (m_registers.empty())
                continue;
            // The device counts registers of four floats, so a full 4x4 matrix of 16 floats gives
            // 4.
            const UINT count = static_cast<UINT>(m_registers.size() / 4);
            if (constant.registerSet != D3DXRS_FLOAT4)
                UploadShaderConstants(m_device, pixel, constant.registerSet, constant.registerIndex,
                                      m_registers);
            else if (pixel)
                m_device->SetPixelShaderConstantF(constant.registerIndex, m_registers.data(), count);
            else
                m_device->SetVertexShaderConstantF(constant.registerIndex, m_registers.data(), count);
        }
    }

    void BindSampler(const Parameter& sampler, DWORD stage)
    {
        // A sampler without a texture name, or whose texture parameter is unset, binds null, so
        // the stage does not keep a texture from an earlier draw.
        const Parameter* texture =
            sampler.desc.samplerTexture.empty() ? nullptr : FindByName(sampler.desc.samplerTexture);
        m_device->SetTexture(stage, texture != nullptr ? texture->texture : nullptr);
        for (const StateAssignment& assignment : sampler.desc.samplerStates)
            m_device->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(assignment.state),
                                      assignment.value);
    }

    IDirect3DDevice9* m_device;
    std::vector<std::unique_ptr<Parameter>> m_parameters;
    // Indexed by technique, then by pass. The shaders inside may be shared between passes.
    std::vector<std::vector<CompiledPass>> m_passes;
    SavedStates m_saved;
    std::vector<float> m_registers; // scratch for one constant's registers
    // m_inPass is true only while m_begun is, since BeginPass requires it and End clears both.
    bool m_begun = false, m_inPass = false;
};

} // namespace

ID3DXEffect* MakeEffect(IDirect3DDevice9* device, EffectDesc desc,
                        std::vector<std::vector<CompiledPass>> passes)
{
    return new EffectObject(device, std::move(desc), std::move(passes));
}

} // namespace Platform::Effect
