// What an effect's Begin found on the device, for End to put back. Its lists keep
// their memory from frame to frame.
#pragma once

#include "Platform/D3D9.h"

#include <utility>
#include <vector>

namespace Platform::Effect {

template <typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

struct SavedStates {
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
    bool shaders = false;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    struct Sampler {
        DWORD stage = 0;
        IDirect3DBaseTexture9* texture = nullptr;
        std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> states;
    };
    std::vector<Sampler> samplers; // the first samplerCount are in use
    size_t samplerCount = 0;

    Sampler& AddSampler(DWORD stage)
    {
        if (samplerCount == samplers.size())
            samplers.emplace_back();
        Sampler& sampler = samplers[samplerCount++];
        sampler.stage = stage;
        sampler.states.clear();
        return sampler;
    }
    Sampler* FindSampler(DWORD stage)
    {
        for (size_t i = 0; i < samplerCount; ++i)
            if (samplers[i].stage == stage)
                return &samplers[i];
        return nullptr;
    }

    // Drops what was saved, releasing the objects it holds.
    void Clear()
    {
        renderStates.clear();
        shaders = false;
        ReleaseAndClear(vertexShader);
        ReleaseAndClear(pixelShader);
        for (size_t i = 0; i < samplerCount; ++i)
            ReleaseAndClear(samplers[i].texture);
        samplerCount = 0;
    }
};

} // namespace Platform::Effect
