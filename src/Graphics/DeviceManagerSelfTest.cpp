// CDeviceManager::SelfTestStateCache: random state changes through the cache, each
// read back from the device, with pushes and pops in between.
#include "Engine/Graphics/DeviceManager.h"

#include "Engine/Graphics/DeviceStateTable.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <cstdio>
#include <random>

namespace {

constexpr int kCycles = 1000;
constexpr int kChangesPerCycle = 5000;
constexpr uint32_t kSelfTestMaxOpenLevels = 9;
constexpr DWORD kTestedStages = 4;

constexpr DWORD kTexCoordSets = 8;

// A value the state may take: one of its named values, a flag, any bits, a float
// between 0 and 1, or a texture-coordinate set.
DWORD RandomValue(const DeviceStateInfo& state, uint32_t random)
{
    // The form decides how the random bits are narrowed, so that the device is mostly given values
    // that make sense for the state. The Names case needs a list with at least one entry, because
    // its size is the divisor.
    switch (state.effectForm) {
    case EStateValueForm::Names: {
        const StateValueNames values = state.values;
        return values[random % values.size()].value;
    }
    case EStateValueForm::Bool:
        return random % 2;
    case EStateValueForm::Float:
        // Device states are passed as DWORDs, so the float's bit pattern is stored and not its
        // rounded value. A remainder of 5000 becomes 0.5, which is 0x3F000000.
        return FloatBits(static_cast<float>(random % 10001) / 10000.0f);
    case EStateValueForm::IntegerOrNames:
        return random % kTexCoordSets;
    case EStateValueForm::Integer:
    case EStateValueForm::None:
        break;
    }
    return random;
}

// Lets a number be printed through %s. A temporary lives until the end of the full LogPrintf call,
// so its text stays valid there, and 16 characters hold the longest 32-bit number with its sign.
struct ValueText {
    char text[16];
    explicit ValueText(DWORD value) { std::snprintf(text, sizeof(text), "%i", static_cast<int>(value)); }
};

} // namespace

void CDeviceManager::SelfTestStateCache()
{
    // The fixed seed repeats the same sequence on every run, so a reported mismatch can be
    // reproduced.
    std::mt19937 random(0x5EED);
    const uint32_t startLevels = GetOpenSaveLevels();
    uint32_t pushed = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        for (int change = 0; change < kChangesPerCycle; ++change) {
            // The lowest bit chooses the kind of state, and the halved value chooses which one, so
            // the two choices use different bits.
            const uint32_t choice = random();
            if (choice % 2 == 0)
                SelfTestTextureStageChange(choice / 2, random());
            else
                SelfTestRenderStateChange(choice / 2, random());
        }
        // About one cycle in ten goes on to a push or a pop, so several thousand changes usually
        // lie between them.
        if (random() % 10 != 0)
            continue;
        if (random() % 2 == 0) {
            // Counting its own pushes keeps the test from popping a level that the caller had
            // opened. CanPush is asked as well because the caller's levels use up the same room.
            if (pushed < kSelfTestMaxOpenLevels && m_RenderStates.CanPush()) {
                PushStates();
                ++pushed;
            }
        } else if (pushed > 0) {
            PopStates();
            --pushed;
        }
    }
    // Leave the save levels as they were found.
    while (GetOpenSaveLevels() > startLevels)
        PopStates();
}

void CDeviceManager::SelfTestTextureStageChange(uint32_t choice, uint32_t valueBits)
{
    const auto table = GetTextureStageStateTable();
    // One number picks both stage and type: 13 gives stage 1 from the remainder, and 13 / 4 = 3
    // picks table entry 3.
    const DWORD stage = choice % kTestedStages;
    const DeviceStateInfo& type = table[choice / kTestedStages % table.size()];
    const auto typeId = static_cast<D3DTEXTURESTAGESTATETYPE>(type.id);
    const DWORD value = RandomValue(type, valueBits);

    // The change goes through the cache, but the check asks the device directly. A change that the
    // cache wrongly held back would therefore show up as a difference.
    SetTextureStageState(stage, typeId, value);
    DWORD deviceValue = 0;
    m_pDevice->GetTextureStageState(stage, typeId, &deviceValue);
    const DWORD managerValue = GetTextureStageState(stage, typeId);
    if (deviceValue != managerValue)
        LogPrintf("Error: TextureStageState values not equal(Stage: %u; State: %s; ManagerValue: %s; "
                  "DeviceValue: %s)\n",
                  stage, type.name, ValueText(managerValue).text, ValueText(deviceValue).text);
}

void CDeviceManager::SelfTestRenderStateChange(uint32_t choice, uint32_t valueBits)
{
    const auto table = GetRenderStateTable();
    // The remainder keeps the index inside the table whatever its length.
    const DeviceStateInfo& state = table[choice % table.size()];
    const auto stateId = static_cast<D3DRENDERSTATETYPE>(state.id);
    const DWORD value = RandomValue(state, valueBits);

    SetRenderState(stateId, value);
    // Starts at zero so that the comparison has a defined value even if the device does not fill
    // it in.
    DWORD deviceValue = 0;
    m_pDevice->GetRenderState(stateId, &deviceValue);
    const DWORD managerValue = GetRenderState(stateId);
    if (deviceValue != managerValue)
        LogPrintf("Error: RenderState values not equal(State: %s; ManagerValue: %s; DeviceValue: %s)\n",
                  state.name, ValueText(managerValue).text, ValueText(deviceValue).text);
}
