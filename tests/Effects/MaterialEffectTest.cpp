// Copying a material's effect binding.
#include "MaterialTestFixture.h"

namespace {

using MaterialEffectTest = MaterialTest::MaterialFixture;

// The copy must not refer to the source: it outlives it in the material copies.
TEST_F(MaterialEffectTest, ACopyRefersToItsOwnMapsAndTechniqueAfterTheSourceIsGone)
{
    AddEffectFile("BasicDiffuse.xml");
    auto material = DiffuseMaterial();
    material->SetEffectPattern("Basic.*");
    ASSERT_NE(material->GetTechnique(), nullptr);
    // Kept as a string of its own, because the technique it comes from is destroyed with the
    // material.
    const std::string techniqueName = material->GetTechnique()->GetName();

    auto copy = std::make_unique<MaterialEffect>(material->GetEffect());
    const MaterialEffect& source = material->GetEffect();
    ASSERT_NE(copy->GetTechnique(), nullptr);
    EXPECT_NE(copy->GetTechnique(), source.GetTechnique());
    // Every slot is compared, used or not, since one shared map would leave the copy pointing into
    // the source.
    for (int slot = 0; slot < kSlotCount; ++slot)
        EXPECT_NE(copy->GetMap(slot), material->GetEffect().GetMap(slot)) << slot;
    EXPECT_TRUE(copy->IsMapUsed(kSlotDiffuse));
    EXPECT_EQ(copy->GetMap(kSlotDiffuse)->GetName(), "red.tga");

    // Destroys the maps and technique of the source; the reference named source must not be used
    // from here on.
    material.reset();
    EXPECT_EQ(copy->GetTechnique()->GetName(), techniqueName);
    EXPECT_EQ(copy->GetMap(kSlotDiffuse)->GetName(), "red.tga");
}

} // namespace
