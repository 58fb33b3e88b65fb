// Glowing bugs on the built-in scene with the built-in tuning values: the swarms under
// their dummies, their tuning, the hidden template and a missing template.
#include "App/LightningBugs.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/NoiseRotation.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "Engine/Scene/RenderQueueObjectPart.h"
#include "FlyersFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using AppTest::FlyersFixture;

// Builds swarms of glowing bugs with InitLightningBugs and checks their copies, their reaction to
// tuning values and what happens to the template. The call makes one LightningBugs for each dummy
// named Dummy_Bugs.*, and each of these holds ten copies of Bug01 under its dummy, every copy with
// a glow as first child and two noise modifiers. A tuning value is written through its pointer and
// reaches the copies when CallHandlers is called. Bug01 itself is only a model: it ends up hidden
// and out of the render queue, and a swarm draws its own copies.
class LightningBugsTest : public FlyersFixture {
protected:
    // Whether the queue holds a part of the object.
    bool Queued(GeomObject* object)
    {
        // Parts are compared by address, so a copy that looks just like the template is not taken
        // for it. An object without parts is never found.
        RenderQueue& queue = scene->GetRenderQueue();
        for (int i = 0; i < queue.GetCount(); ++i)
            for (int part = 0; part < object->GetPartCount(); ++part)
                if (queue.GetPart(i) == object->GetPart(part))
                    return true;
        return false;
    }
};

TEST_F(LightningBugsTest, SixDummiesGiveSixtyCopiesUnderThemWithTheirGlows)
{
    app->InitLightningBugs();
    ASSERT_EQ(app->m_LightningBugs.size(), 6u);
    const std::vector<std::string> dummies = Names("Dummy_Bugs.*");
    ASSERT_EQ(dummies.size(), 6u);
    // Walks along with the names, which relies on the swarms being made in the order of their
    // dummies; both sizes are asserted above, so it does not run past the end.
    auto swarm = app->m_LightningBugs.begin();
    for (const std::string& name : dummies) {
        Object* dummy = scene->GetObject(name, Object::kTypeObject);
        const LightningBugs& bugs = **swarm++;
        ASSERT_EQ(bugs.GetBugs().size(), 10u);
        ASSERT_EQ(bugs.GetGlows().size(), 10u);
        EXPECT_EQ(bugs.GetModifiers().size(), 20u);
        for (int i = 0; i < 10; ++i) {
            char expected[32];
            // The numbering starts again at 01 for each dummy, so the same name occurs once in
            // every swarm.
            std::snprintf(expected, sizeof expected, "Bug01_clone%02d", i + 1);
            GeomObject* copy = bugs.GetBugs()[i];
            EXPECT_EQ(copy->GetName(), expected);
            EXPECT_EQ(copy->GetParent(), dummy);
            EXPECT_EQ(bugs.GetGlows()[i], copy->GetChild(0));
            // The position matters as well as the name: the tuning test casts modifier 0 to the
            // translation type and modifier 1 to the rotation type.
            EXPECT_EQ(copy->GetModifier(0)->GetName(), "NoiseTranslation");
            EXPECT_EQ(copy->GetModifier(1)->GetName(), "NoiseRotation");
            EXPECT_FALSE(Queued(copy)) << "the swarm draws its copies itself";
        }
    }
    EXPECT_EQ(scene->GetGeomObject("Bug01_clone01"), nullptr) << "copies stay out of the object map";
}

TEST_F(LightningBugsTest, ScaleRescalesFromTheRegisteredMatrixAndOneRestoresItExactly)
{
    app->InitLightningBugs();
    const LightningBugs& bugs = *app->m_LightningBugs.front();
    GeomObject* copy = bugs.GetBugs()[3];
    // The built-in value 0.37 applied at registration.
    const D3DXMATRIX scaled = copy->GetLocalMatrix();
    *app->m_Tuning.GetValuePtr("Bugs.Scale") = 2.0f;
    app->m_Tuning.CallHandlers("Bugs.Scale");
    // The registered scale is divided out again, which leaves twice the original matrix. If the
    // new scale were applied on top of the old one, the result would be 2 x 0.37 = 0.74 times the
    // original.
    EXPECT_FLOAT_EQ(copy->GetLocalMatrix()._11, 2.0f * scaled._11 / 0.37f);
    *app->m_Tuning.GetValuePtr("Bugs.Scale") = 1.0f;
    app->m_Tuning.CallHandlers("Bugs.Scale");
    *app->m_Tuning.GetValuePtr("Bugs.Scale") = 2.0f;
    app->m_Tuning.CallHandlers("Bugs.Scale");
    *app->m_Tuning.GetValuePtr("Bugs.Scale") = 1.0f;
    app->m_Tuning.CallHandlers("Bugs.Scale");
    // After going through 0.37, 2, 1, 2 and 1, any rounding carried from step to step would show
    // here.
    const D3DXMATRIX restored = copy->GetLocalMatrix();
    // A swarm built directly, not through InitLightningBugs, has had no scale applied and so gives
    // the matrix to compare with.
    LightningBugs fresh(scene->GetGeomObject("Bug01"), scene->GetObject("Dummy_Bugs", Object::kTypeObject));
    EXPECT_EQ(std::memcmp(&restored, &fresh.GetBugs()[0]->GetLocalMatrix(), sizeof restored), 0)
        << "scale 1 gives the registration-time matrix, bit for bit";
}

TEST_F(LightningBugsTest, TranslationStrengthReachesEveryAxisOfEveryCopyOfEverySwarm)
{
    app->InitLightningBugs();
    *app->m_Tuning.GetValuePtr("Bugs.NoiseTranslation.Strength") = 42.0f;
    app->m_Tuning.CallHandlers("Bugs.NoiseTranslation.Strength");
    int copies = 0;
    for (const auto& swarm : app->m_LightningBugs)
        for (GeomObject* copy : swarm->GetBugs()) {
            auto* noise = static_cast<CNoiseTranslation*>(copy->GetModifier(0));
            // One strength value sets all three axes.
            EXPECT_EQ(noise->GetAmplitude(), D3DXVECTOR3(42.0f, 42.0f, 42.0f));
            ++copies;
        }
    // Six swarms of ten; the count also shows that the loops above did not pass by finding
    // nothing.
    EXPECT_EQ(copies, 60);
    // The built-in values applied at registration.
    EXPECT_EQ(*app->m_Tuning.GetValuePtr("Bugs.Count"), 15.0f);
    auto* rotation = static_cast<CNoiseCoord*>(
        static_cast<CNoiseRotation*>(app->m_LightningBugs.back()->GetBugs()[9]->GetModifier(1)));
    // The last copy of the last swarm is checked, and here each axis has its own value.
    EXPECT_EQ(rotation->GetAmplitude(), D3DXVECTOR3(0.5f, 2.0f, 2.0f));
}

TEST_F(LightningBugsTest, TheTemplateIsHiddenAndOutOfTheRenderQueueAlsoWithoutDummies)
{
    for (const bool withDummies : {true, false}) {
        SCOPED_TRACE(withDummies ? "with dummies" : "without dummies");
        std::vector<Object*> removed;
        // The dummies are collected first and removed afterwards, so the scene's objects do not
        // change while they are being walked.
        if (!withDummies)
            scene->ForEachObject("Dummy_Bugs.*", [&removed](Object* dummy) { removed.push_back(dummy); });
        for (Object* dummy : removed)
            scene->RemoveObject(dummy);
        GeomObject* bug = scene->GetGeomObject("Bug01");
        auto* glow = static_cast<GeomObject*>(bug->GetChild(0));
        // Both passes use the same template, and the first one hides it. It is shown and queued
        // again so that each pass has something to undo.
        bug->SetVisible(true, true);
        for (GeomObject* object : {bug, glow})
            if (!Queued(object))
                scene->GetRenderQueue().Add(*object);
        ASSERT_TRUE(Queued(bug));
        // Drops swarms from earlier calls, so the count below belongs to this call alone.
        app->CleanupScene();
        app->InitLightningBugs();
        EXPECT_EQ(app->m_LightningBugs.size(), withDummies ? 6u : 0u);
        EXPECT_FALSE(bug->IsVisible());
        EXPECT_FALSE(glow->IsVisible());
        EXPECT_FALSE(Queued(bug));
        EXPECT_FALSE(Queued(glow));
        app->CleanupScene();
        // Once removed from the scene, the dummies belong to the test, which has to delete them.
        for (Object* dummy : removed)
            delete dummy;
    }
}

TEST_F(LightningBugsTest, AMissingTemplateOrOneWithoutAGlowIsLoggedAndMakesNoSwarm)
{
    GeomObject* bug = scene->GetGeomObject("Bug01");
    // The pointer is kept because the glow is taken off the bug and put back later.
    Object* glow = bug->GetChild(0);
    // Without its glow first.
    bug->RemoveChild(glow);
    app->InitLightningBugs();
    EXPECT_TRUE(app->m_LightningBugs.empty());
    EXPECT_NE(NewLogText().find("Error: no glowing bug template \"Bug01\" with a glow.\n"),
              std::string::npos);
    bug->AddChild(glow);
    // Then missing altogether.
    scene->RemoveObject(bug);
    app->InitLightningBugs();
    EXPECT_TRUE(app->m_LightningBugs.empty());
    // The bug was taken out of the scene, so the test deletes it.
    delete bug;
}

} // namespace
