// Shared set-up of the effect tests: the device layer's reference device and helpers
// that load a description text and read the device's call log.
#pragma once

#include "Effects/EffectLoader.h"
#include "Engine/Effects/Effect.h"
#include "support/GraphicsTestDevice.h"

#include <string>
#include <vector>

namespace EffectsTest {

using GraphicsTest::Bits;
using GraphicsTest::CallArgs;
using Platform::D3D9Call;

inline constexpr const char* kVertexAssembler = "vs.1.1\ndcl_position v0\nmov oPos, v0\n";
inline constexpr const char* kPixelAssembler = "ps.1.1\nmov r0, v0\n";
inline constexpr const char* kPositionDeclaration =
    "<Declaration><Stream><Register Number='0' Type='Float3' Semantics='Position'/></Stream></Declaration>";

class EffectTest : public GraphicsTest::DeviceLayerTest {
protected:
    // Loads the text into effect; the loader's messages land in messages.
    bool Load(const std::string& text)
    {
        EffectLoader loader;
        const bool result = loader.Load(text.data(), text.size(), effect);
        messages = loader.GetMessages();
        return result;
    }
    // One effect, one technique "T", one pass with the given content.
    bool LoadPass(const std::string& passContent)
    {
        return Load("<Effect><Name>E</Name><Technique><Name>T</Name><Pass>" + passContent +
                    "</Pass></Technique></Effect>");
    }
    const Pass& FirstPass() const { return effect.GetTechnique(0).GetPass(0); }
    std::string AllMessages() const
    {
        std::string all;
        for (const std::string& message : messages)
            all += message + "|";
        return all;
    }

    Effect effect;
    std::vector<std::string> messages;
};

} // namespace EffectsTest
