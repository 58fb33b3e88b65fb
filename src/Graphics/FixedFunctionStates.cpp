/*
 * Plays a list of fixed-function states into the device manager from first to last, choosing the
 * setter by each entry's family. If a list names the same state twice, the later value stands; an
 * empty list changes nothing.
 */
#include "Engine/Graphics/FixedFunctionStates.h"

#include "Engine/Graphics/DeviceManager.h"

void ApplyFixedFunctionStates(CDeviceManager& manager, std::span<const FixedFunctionState> states)
{
    using EFamily = FixedFunctionState::EFamily;
    for (const FixedFunctionState& entry : states) {
        switch (entry.family) {
        // Render states belong to the whole device, so the entry's stage is not used here.
        case EFamily::Render:
            manager.SetRenderState(static_cast<D3DRENDERSTATETYPE>(entry.type), entry.value);
            break;
        case EFamily::TextureStage:
            manager.SetTextureStageState(entry.stage, static_cast<D3DTEXTURESTAGESTATETYPE>(entry.type),
                                         entry.value);
            break;
        case EFamily::Sampler:
            manager.SetSamplerState(entry.stage, static_cast<D3DSAMPLERSTATETYPE>(entry.type), entry.value);
            break;
        }
    }
}
