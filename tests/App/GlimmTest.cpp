// The character model on the built-in scene: its clips in frames of the figure's tick
// length, its own body materials, its noise groups and how hiding stills them.
#include "GlimmTestSupport.h"

#include "Engine/Effects/EffectVariable.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/NoiseCoord.h"
#include "Engine/Scene/ObjectModifier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GlimmTest::GlimmFixture;

// Checks a single character's clips, materials, noise, visibility and root pose without the
// application around it. Tests make characters from numbered roots of the scene, move the frame
// timer on with Run and read the results from the scene's objects. Run adds to the present clock
// in steps of a thirtieth of a second and ends exactly on the requested time, so successive runs
// add up. The clip tests use this to stop just before and just after an expected moment.
class GlimmModelTest : public GlimmFixture {};

// The x component carries the switch: 1 in flight, 0 before the wing beat of the take-off and
// after frame 197 of the landing. The variable must exist, which the take-off test asserts before
// its first use.
float SwitchValue(const Glimm& glimm)
{
    return glimm.GetSecondTexCoordsSwitch()->GetVector()->x;
}

TEST_F(GlimmModelTest, TakeOffPlaysItsFramesAndCallsAtFrame87AndJustBeforeItsEnd)
{
    Glimm& glimm = MakeGlimm(1);
    // All the times below are worked out from this tick length, so the test stops here if it
    // differs.
    ASSERT_NEAR(glimm.GetFigure()->GetTickLength(), 1000.0f / 30.0f, 0.01f)
        << "the scene's 30 frames a second";
    ASSERT_NE(glimm.GetSecondTexCoordsSwitch(), nullptr);
    glimm.SetActive(true);
    int ended = 0;
    glimm.TakeOff();
    glimm.AddTakeOffEndCallback([&ended] { ++ended; });
    // A run of 0 s makes a single step at the present clock, which puts the figure at the clip's
    // first frame: 2 ticks of 33.33 ms are 66.67 ms.
    Run(0.0f);
    EXPECT_NEAR(glimm.GetFigure()->GetAnimationTimeMs(), 66.67f, 0.5f) << "frame 2, to the millisecond";
    EXPECT_TRUE(glimm.IsPlayingClip());

    // Frame 87 is at 2.9 s of key time, 2.833 s after the start.
    Run(2.80f);
    EXPECT_EQ(SwitchValue(glimm), 0.0f);
    Run(0.06f);
    EXPECT_EQ(SwitchValue(glimm), 1.0f) << "the wings' texture set at frame 87";

    // The end call at 3.8 s - 0.000001 of key time, 3.7333 s after the start.
    Run(3.72f - 2.86f);
    // At 3.72 s the key time is 3.787 s, still short of the end call. Two hundredths later it is
    // 3.807 s and the call has come.
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(glimm.IsPlayingClip());
    Run(0.02f);
    EXPECT_EQ(ended, 1);
    Run(0.1f);
    // Going on past the clip's end must not repeat the call.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(glimm.IsPlayingClip()) << "frame 114 ends the one-shot clip";
}

TEST_F(GlimmModelTest, LandingTurnsTheSwitchOffAtFrame197AndEndsAtNinePointNineSeconds)
{
    Glimm& glimm = MakeGlimm(2);
    glimm.SetActive(true);
    glimm.StartFlying();
    EXPECT_TRUE(glimm.IsLooping());
    // IsPlayingClip tells of one-shot clips only, so a character in its flight loop counts as
    // looping but not as playing a clip.
    EXPECT_FALSE(glimm.IsPlayingClip()) << "the flight loop is endless";
    EXPECT_EQ(SwitchValue(glimm), 1.0f);
    // Landing then starts from within the loop and at a clock other than 0, so its times have to
    // count from the call to Land.
    Run(1.0f);

    int ended = 0;
    glimm.Land();
    glimm.AddLandingEndCallback([&ended] { ++ended; });
    // Key times: frame 155 = 5.1667 s, frame 197 = 6.5667 s, the end call at 9.9 s.
    Run(1.35f);
    EXPECT_EQ(SwitchValue(glimm), 1.0f);
    Run(0.1f);
    EXPECT_EQ(SwitchValue(glimm), 0.0f) << "frame 197";
    // Brings the time since Land to 4.68 s, key time 9.847 s. The last 0.08 s carry it to 9.927 s,
    // past the end call.
    Run(4.68f - 1.45f);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(glimm.IsPlayingClip());
    Run(0.08f);
    EXPECT_EQ(ended, 1);
}

TEST_F(GlimmModelTest, BodyMaterialsAreOwnCopiesAndTheHairMaterialIsShared)
{
    Glimm& first = MakeGlimm(1);
    Glimm& second = MakeGlimm(2);
    Material* sourceBody = scene->GetMaterial("Glimm_Body").get();
    for (Glimm* glimm : {&first, &second}) {
        Mesh* body = glimm->GetBody()->GetMesh(0);
        ASSERT_NE(body->GetMaterial(), nullptr);
        // The wings' switch is set for each character separately, so with one shared body material
        // a character taking off would change the others too.
        EXPECT_NE(body->GetMaterial(), sourceBody);
        EXPECT_EQ(body->GetMaterial()->GetName(), "Glimm_Body_" + glimm->GetBody()->GetName());
        EXPECT_TRUE(body->IsSkinning());
        EXPECT_NE(body->GetBoneInfoRange(), nullptr);
        EXPECT_TRUE(glimm->GetBody()->IsSkinned());
    }
    EXPECT_EQ(first.GetBody()->GetMesh(0)->GetMaterial()->GetName(), "Glimm_Body_Glimm01_Body");
    EXPECT_EQ(first.GetHair()->GetName(), "Hair01");
    // These compare pointers, so the hair must use the very same material object and not an equal
    // copy.
    EXPECT_EQ(first.GetHair()->GetMesh(0)->GetMaterial(), second.GetHair()->GetMesh(0)->GetMaterial());
    EXPECT_EQ(first.GetHair()->GetMesh(0)->GetMaterial(), scene->GetMaterial("Glimm_Hair").get());
    EXPECT_NE(first.GetSecondTexCoordsSwitch(), second.GetSecondTexCoordsSwitch()) << "each body its own";
}

TEST_F(GlimmModelTest, NoiseGroupsGiveTheDummyARotationAndATranslationWithTheirOwnOffsets)
{
    Glimm& glimm = MakeGlimm(1);
    const auto& groups = glimm.GetNoiseGroups();
    ASSERT_EQ(groups.size(), 3u);
    auto keys = [&groups](const char* name) {
        std::vector<std::string> found;
        for (const Glimm::NoiseEntry& entry : groups.at(name))
            found.push_back(entry.key);
        return found;
    };
    // Keys may repeat within a group, and the order counts: the dummy's two entries are taken by
    // their positions 5 and 6 further down.
    EXPECT_EQ(keys("Fly"),
              (std::vector<std::string>{"Head", "Arm", "Arm", "Thigh", "Thigh", "Dummy_Rot", "Dummy_Trans"}));
    EXPECT_EQ(keys("Static0"), (std::vector<std::string>{"Calf", "Calf"}));
    EXPECT_EQ(keys("Static").front(), "Head");

    Object* dummy = Geom("Glimm01_Dummy");
    ASSERT_EQ(dummy->GetModifierCount(), 2);
    EXPECT_EQ(dummy->GetModifier(0)->GetName(), "NoiseRotation");
    EXPECT_EQ(dummy->GetModifier(1)->GetName(), "NoiseTranslation");
    // The same settings sample differently: each runs at its own time offset.
    CNoiseCoord* rotation = groups.at("Fly")[5].noise;
    CNoiseCoord* translation = groups.at("Fly")[6].noise;
    D3DXVECTOR3 samples[2];
    for (int i = 0; i < 2; ++i) {
        CNoiseCoord* noise = i == 0 ? rotation : translation;
        // Both noises get the same amplitude, speed and factor, which leaves the time offset as
        // the only thing that can make their samples differ.
        noise->SetAmplitude(1.0f, 1.0f, 1.0f);
        noise->SetSpeed(0.0f);
        noise->SetFactor(1.0f, 0.0f);
        samples[i] = noise->Sample();
    }
    EXPECT_NE(samples[0], samples[1]);
}

TEST_F(GlimmModelTest, TuningSetsEveryEntryOfAKeyAndHidingStillsEveryNoiseAtOnce)
{
    Glimm& glimm = MakeGlimm(3);
    *tuning.GetValue("Glimms.Noise.Head.Strength.x", 0.8f) = 0.8f;
    *tuning.GetValue("Glimms.Noise.Head.Strength.y", 0.2f) = 0.2f;
    *tuning.GetValue("Glimms.Noise.Head.Strength.z", 0.2f) = 0.2f;
    // The values are in the tuning before the character registers, and registering alone carries
    // them to the noises, with no step needed. Head occurs in both the Fly and the Static group,
    // and one value has to reach both.
    glimm.RegisterTuning("Glimms", tuning);
    const auto& groups = glimm.GetNoiseGroups();
    EXPECT_EQ(groups.at("Fly")[0].noise->GetAmplitude(), D3DXVECTOR3(0.8f, 0.2f, 0.2f));
    EXPECT_EQ(groups.at("Static")[0].noise->GetAmplitude(), D3DXVECTOR3(0.8f, 0.2f, 0.2f))
        << "both Head entries";

    glimm.SetActive(true);
    EXPECT_TRUE(glimm.IsVisible());
    EXPECT_TRUE(glimm.GetBody()->IsVisible());
    glimm.StartStanding();
    glimm.StartFlying();
    Run(1.0f);
    // Standing first and then flying leaves noises of both groups with a factor above 0, so the
    // zeros after hiding are a real change.
    EXPECT_GT(groups.at("Fly")[0].noise->GetFactor(), 0.0f) << "fading in";
    EXPECT_EQ(groups.at("Static")[0].noise->GetFactor(), 1.0f);
    glimm.SetActive(false);
    // No step is taken between hiding and this check, so the factors must drop to 0 directly
    // instead of fading out.
    for (const auto& [name, group] : groups)
        for (const Glimm::NoiseEntry& entry : group)
            EXPECT_EQ(entry.noise->GetFactor(), 0.0f) << name << " " << entry.key;
    EXPECT_FALSE(glimm.IsVisible());
    EXPECT_FALSE(glimm.GetBody()->IsVisible());
    EXPECT_FALSE(glimm.GetHair()->IsVisible());
}

TEST_F(GlimmModelTest, PartsAreFoundOrMissing)
{
    EXPECT_TRUE(Glimm::HasParts(Root(1)));
    EXPECT_EQ(Glimm::FindFigure(Root(1))->GetName(), "Glimm01");
    EXPECT_EQ(Glimm::FindBody(Root(1))->GetName(), "Glimm01_Body");
    // Without its hair the character is incomplete.
    GeomObject* hair = Geom("Hair04");
    Object* head = hair->GetParent();
    // Only the link to the parent is cut, and the hair is put back afterwards. The answer changes
    // both times, so HasParts looks at the tree as it is at each call.
    head->RemoveChild(hair);
    EXPECT_FALSE(Glimm::HasParts(Root(4)));
    head->AddChild(hair);
    EXPECT_TRUE(Glimm::HasParts(Root(4)));
    EXPECT_FALSE(Glimm::HasParts(Geom("Glimm01_Body"))) << "a body has no figure below it";
}

TEST_F(GlimmModelTest, ResetPoseTurnsHalfRoundAboutZAfterTheInitialPose)
{
    Glimm& glimm = MakeGlimm(1);
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 3.0f, 4.0f, 5.0f);
    glimm.GetRoot()->SetLocalMatrix(moved);
    glimm.ResetPose(false);
    // Compared exactly: without the turn, the stored matrix is put back whole and nothing of the
    // translation remains.
    EXPECT_EQ(glimm.GetRoot()->GetLocalMatrix(), glimm.GetInitialRootMatrix());
    glimm.ResetPose(true);
    const D3DXMATRIX& turned = glimm.GetRoot()->GetLocalMatrix();
    // Half a turn about Z negates the first two diagonal elements and keeps the third. The
    // tolerance is there because the sine and cosine of a half turn are not exact in floats.
    EXPECT_NEAR(turned._11, -glimm.GetInitialRootMatrix()._11, 1e-5f);
    EXPECT_NEAR(turned._22, -glimm.GetInitialRootMatrix()._22, 1e-5f);
    EXPECT_NEAR(turned._33, glimm.GetInitialRootMatrix()._33, 1e-5f);
}

} // namespace
