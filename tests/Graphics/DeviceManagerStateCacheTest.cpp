/*
 * Checks the cache the manager keeps in front of the device's render, texture-stage and sampler
 * states. The cache starts with the values of a fresh device, a set that changes nothing makes no
 * device call, and PushStates and PopStates bracket changes that are to be undone. The tests set
 * states through the manager, then look at the call log, the manager's getters and the device
 * itself, so a cache that drifts from the device shows up. The last test covers the name tables.
 */
#include "Engine/Graphics/DeviceStateTable.h"
#include "support/GraphicsTestDevice.h"

using namespace GraphicsTest;

namespace {

using StateCacheTest = DeviceLayerTest;
using Args = std::vector<uint64_t>;

TEST_F(StateCacheTest, SeededValuesAreWhatAFreshDeviceHolds)
{
    // A seed that differs from the device would make the manager drop a needed set as redundant,
    // so the comparison covers the whole table.
    for (const DeviceStateInfo& state : GetRenderStateTable()) {
        const auto id = static_cast<D3DRENDERSTATETYPE>(state.id);
        EXPECT_EQ(manager->GetRenderState(id), DeviceRenderState(id)) << state.name;
    }
    for (DWORD stage = 0; stage < 8; ++stage)
        for (const DeviceStateInfo& type : GetTextureStageStateTable()) {
            const auto id = static_cast<D3DTEXTURESTAGESTATETYPE>(type.id);
            DWORD deviceValue = 0;
            device->GetTextureStageState(stage, id, &deviceValue);
            EXPECT_EQ(manager->GetTextureStageState(stage, id), deviceValue)
                << type.name << " stage " << stage;
        }

    // Sampler states have no getter: a set to the device default must make no call.
    StartCallLog();
    for (DWORD sampler = 0; sampler < 8; ++sampler)
        for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_DMAPOFFSET; ++type) {
            DWORD deviceValue = 0;
            device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), &deviceValue);
            // The value was just read from the device, so a logged call here means that the cached
            // seed for this sampler and type is wrong.
            manager->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), deviceValue);
        }
    EXPECT_EQ(Calls(D3D9Call::SetSamplerState), 0u);
}

TEST_F(StateCacheTest, OnlyChangedValuesReachTheDevice)
{
    StartCallLog();
    // Float states travel as the bit pattern of the float in a DWORD. 0.0f is the seeded value, so
    // nothing is sent.
    manager->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    EXPECT_EQ(AllCalls(), 0u);
    manager->SetRenderState(D3DRS_FOGSTART, Bits(1.0f));
    EXPECT_EQ(CallArgs(D3D9Call::SetRenderState), (std::vector<Args>{{D3DRS_FOGSTART, Bits(1.0f)}}));
    manager->SetRenderState(D3DRS_FOGSTART, Bits(1.0f));
    // MODULATE on stage 0 and POINT as the minification filter are Direct3D defaults, so these two
    // sets are redundant just like the repeated fog start.
    manager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    manager->SetSamplerState(3, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    // Still the one call from the change to 1.0f; the three sets after it added none.
    EXPECT_EQ(AllCalls(), 1u);

    manager->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    manager->SetSamplerState(3, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    EXPECT_EQ(CallArgs(D3D9Call::SetTextureStageState), (std::vector<Args>{{2, D3DTSS_COLOROP, D3DTOP_ADD}}));
    EXPECT_EQ(CallArgs(D3D9Call::SetSamplerState),
              (std::vector<Args>{{3, D3DSAMP_MINFILTER, D3DTEXF_LINEAR}}));
    EXPECT_EQ(manager->GetTextureStageState(2, D3DTSS_COLOROP), DWORD{D3DTOP_ADD});
}

TEST_F(StateCacheTest, PopRestoresTheValueFromBeforeThePushWithOneCall)
{
    manager->PushStates();
    StartCallLog();
    manager->SetRenderState(D3DRS_ZENABLE, TRUE); // redundant: recorded nowhere
    manager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    manager->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Drops the two CULLMODE calls made so far, so the log holds only what the pop sends.
    Hooks().ClearCallLog();

    manager->PopStates();
    // The saved value is the one from before the first change, CCW. The step from NONE to CW
    // within the level must not replace it, and the pop goes from CW to CCW in one call.
    EXPECT_EQ(CallArgs(D3D9Call::SetRenderState), (std::vector<Args>{{D3DRS_CULLMODE, D3DCULL_CCW}}));
    EXPECT_EQ(AllCalls(), 1u);
    EXPECT_EQ(manager->GetRenderState(D3DRS_CULLMODE), DWORD{D3DCULL_CCW});
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), DWORD{D3DCULL_CCW});
}

TEST_F(StateCacheTest, PopMakesNoCallForAStateTheCallerSetBack)
{
    manager->PushStates();
    manager->SetRenderState(D3DRS_LIGHTING, FALSE);
    // TRUE is the value from before the push. The pop compares it with the current value, finds
    // them equal and sends nothing.
    manager->SetRenderState(D3DRS_LIGHTING, TRUE);
    StartCallLog();
    manager->PopStates();
    EXPECT_EQ(AllCalls(), 0u);
}

TEST_F(StateCacheTest, NestedPushesRestoreLevelByLevel)
{
    manager->SetRenderState(D3DRS_ALPHAREF, 10);
    manager->PushStates();
    manager->SetRenderState(D3DRS_ALPHAREF, 20);
    manager->PushStates();
    manager->SetRenderState(D3DRS_ALPHAREF, 30);
    // First changed at the inner level, so the inner pop alone must bring it back to its default
    // of 0.
    manager->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);

    manager->PopStates();
    // The inner level saved 20 and the outer one 10, so the values come back as 30, 20, 10.
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 20u);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGCOLOR), 0u);
    manager->PopStates();
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 10u);
    EXPECT_EQ(manager->GetRenderState(D3DRS_ALPHAREF), 10u);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

TEST_F(StateCacheTest, OnePopRestoresRenderThenTextureStageThenSamplerStates)
{
    manager->PushStates();
    // The states are set in the order sampler, stage, render, the reverse of the restore order, so
    // the result below cannot come from replaying the sets.
    manager->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    manager->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    manager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    StartCallLog();
    manager->PopStates();

    std::vector<std::string> order;
    for (const auto& record : Hooks().CallLog())
        order.push_back(Platform::D3D9CallName(record.call));
    EXPECT_EQ(order, (std::vector<std::string>{"SetRenderState", "SetTextureStageState", "SetSamplerState"}));
    // DISABLE is the default colour operation for stages above 0, and WRAP the default address
    // mode.
    EXPECT_EQ(manager->GetTextureStageState(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
    DWORD address = 0;
    device->GetSamplerState(1, D3DSAMP_ADDRESSU, &address);
    EXPECT_EQ(address, DWORD{D3DTADDRESS_WRAP});
}

TEST_F(StateCacheTest, PushesBeyondTenAndUnmatchedPopsAreRefused)
{
    for (int i = 1; i <= 10; ++i) {
        manager->PushStates();
        // Level i changes the value from i - 1 to i and therefore saves i - 1: level 1 saves 0,
        // level 10 saves 9.
        manager->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(i));
    }
    EXPECT_EQ(manager->GetOpenSaveLevels(), 10u);
    manager->PushStates(); // refused: the tenth level stays current
    // No eleventh level exists, so this change belongs to level 10, which already holds 9 as its
    // saved value.
    manager->SetRenderState(D3DRS_ALPHAREF, 11);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 10u);
    EXPECT_NE(NewLogText().find("FAILED to push states: all 10 save levels are in use\n"), std::string::npos);

    manager->PopStates(); // back from 11 to what level 10 found: 9
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 9u);
    // Nine levels remain after the first pop. They restore 8, 7 and so on down to 0.
    for (int i = 0; i < 9; ++i)
        manager->PopStates();
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 0u);

    StartCallLog();
    manager->PopStates();
    // A pop with no open level must leave both the device and the level count alone; a count below
    // zero would break the next push.
    EXPECT_EQ(AllCalls(), 0u);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
    EXPECT_NE(NewLogText().find("FAILED to pop states: no save level is open\n"), std::string::npos);

    // The base level still works after the refusals.
    manager->PushStates();
    manager->SetRenderState(D3DRS_ALPHAREF, 5);
    manager->PopStates();
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHAREF), 0u);
}

TEST_F(StateCacheTest, SetDeviceSeedsAgainAndKeepsTheSaveLevel)
{
    manager->PushStates();
    manager->SetRenderState(D3DRS_FOGENABLE, TRUE);
    StartCallLog();
    // Seeding only fills the cache and sends nothing to the device. The cached fog flag goes back
    // to 0, while the level opened above stays open and still needs its pop.
    manager->SetDevice(device);
    EXPECT_EQ(AllCalls(), 0u);
    EXPECT_EQ(manager->GetRenderState(D3DRS_FOGENABLE), 0u);
    EXPECT_EQ(manager->GetOpenSaveLevels(), 1u);
    manager->PopStates();
    EXPECT_EQ(manager->GetOpenSaveLevels(), 0u);
}

TEST(StateNamesTest, NamesComeFromTheTables)
{
    EXPECT_STREQ(CDeviceManager::GetRenderStateName(D3DRS_DEPTHBIAS), "DepthBias");
    EXPECT_STREQ(CDeviceManager::GetRenderStateName(D3DRS_ZENABLE), "ZEnable");
    EXPECT_STREQ(CDeviceManager::GetRenderStateName(D3DRS_WRAP7), "Wrap7");
    // An id that is not in the table gives an empty string and not a null pointer, so the result
    // can be printed directly.
    EXPECT_STREQ(CDeviceManager::GetRenderStateName(0), "");
    EXPECT_STREQ(CDeviceManager::GetRenderStateName(D3DRS_SCISSORTESTENABLE), "");
    EXPECT_STREQ(CDeviceManager::GetTextureStageStateName(D3DTSS_RESULTARG), "ResultArg");
    EXPECT_STREQ(CDeviceManager::GetTextureStageStateName(D3DTSS_TEXCOORDINDEX), "TexCoordIndex");
    EXPECT_STREQ(CDeviceManager::GetTextureStageStateName(25), "");
    // The state dump writes one line per table entry, so a change of these sizes also changes the
    // line counts its tests expect.
    EXPECT_EQ(GetRenderStateTable().size(), 69u);
    EXPECT_EQ(GetTextureStageStateTable().size(), 17u);
}

} // namespace
