/*
 * Turns the layout's numbers into the scene model: ground, water, mist, sky, plants, homes, marker
 * points, cameras and lights, with their materials. One builder runs these steps in a fixed order,
 * because later steps read the door points and tree spots that earlier ones collect. Ground
 * heights come from a single function, so meshes, markers and cameras agree on where the ground
 * lies. Random shapes draw from generators seeded by an object's name and the layout's seed. The
 * finished model is moved out, while the description of the clearing stays in the builder and
 * feeds the image writer and the grass surface's cache.
 */
#include "MainScene.h"

#include "ClearingImages.h"
#include "MeshShapes.h"
#include "Random.h"
#include "Rides.h"
#include "SurfaceCache.h"

#include <cmath>
#include <cstdio>

namespace SceneGen {

namespace {

using nlohmann::json;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}
// Reads two or three numbers; a missing third gives z = 0, so ground positions can be written as
// pairs. Fewer than two make at() throw.
Vec3 ToVec3(const json& v)
{
    return {v.at(0).get<double>(), v.at(1).get<double>(), v.size() > 2 ? v.at(2).get<double>() : 0.0};
}
Color ToColor(const json& v)
{
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(), v.at(3).get<float>()};
}

// Fills a format with one or two numbers. A format with a single placeholder simply ignores b, as
// printf allows. Names longer than 63 characters would be cut off.
std::string Numbered(const char* format, int a, int b = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

// Pixels a side of the baked light maps.
constexpr int kLandscapeLightPixels = 256;
constexpr int kBankLightPixels = 128;
constexpr int kGrassLightPixels = 128;
// Mesh detail of the trees, the stumps, the branches and the mist.
constexpr int kTrunkRings = 10;
constexpr int kTrunkSegments = 16;
constexpr int kCrownCards = 90;
constexpr int kStumpRings = 12;
constexpr int kStumpSegments = 40;
constexpr int kBranchCards = 16;
// How far a twig reaches from its root into the picture, in scene units.
constexpr double kBranchLength = 40;
constexpr int kMistCells = 8;
constexpr int kDomeRings = 16;
constexpr int kDomeSegments = 48;
// The dome's rim sinks below the horizon, out of sight behind the hills.
constexpr double kDomeBase = -300;

// Holds references to the layout and the fault list, so both must outlive it. It must itself
// outlive its clearing, whose ground function calls back into it.
class MainSceneBuilder {
public:
    // Reads the pond and ride settings up front because several steps share them; the other
    // settings are read where they are used. The noise takes its seed from m_Seed, which works
    // because m_Seed is declared, and so initialised, before m_Noise.
    MainSceneBuilder(const json& layout, std::vector<std::string>& faults)
        : m_Layout(layout), m_Faults(faults), m_Seed(layout.at("seed").get<uint64_t>()),
          m_Noise(SeedOf("Landscape01", m_Seed))
    {
        const json& pond = layout.at("pond");
        m_PondCentre = ToVec3(pond.at("centre"));
        m_PondRadius = pond.at("radius").get<double>();
        m_Bank = pond.at("bank").get<double>();
        m_Depth = pond.at("depth").get<double>();
        m_WaterLevel = pond.at("waterLevel").get<double>();
        m_Ride.speed = layout.at("ride").at("speed").get<double>();
        m_Ride.keyFrames = layout.at("ride").at("keyFrames").get<int>();
    }

    // Call once: the model is moved out at the end. Plants must run before Cameras, which places
    // obstacles at the tree spots, and Homes before both Cameras and Lights, which count or light
    // the doors. The clearing is complete only after this returns.
    SceneModel Build()
    {
        m_Model.description =
            "The built-in scene: a dusk clearing with a pond, written by the scene generator";
        Materials();
        Terrain();
        Water();
        Mist();
        Sky();
        Plants();
        Homes();
        Spots();
        Cameras();
        Lights();
        // The function captures this builder, not a copy of the terrain, so it is usable just as
        // long as the builder lives.
        m_Clearing.ground = [this](double x, double y) { return Ground(x, y); };
        m_Clearing.pondCentre = m_PondCentre;
        m_Clearing.pondRadius = m_PondRadius;
        m_Clearing.bank = m_Bank;
        m_Clearing.waterLevel = m_WaterLevel;
        m_Clearing.trees = m_TreeSpots;
        return std::move(m_Model);
    }

    const Clearing& GetClearing() const { return m_Clearing; }
    const std::vector<LightMapArea>& GetLightMaps() const { return m_LightMaps; }

private:
    // Ground height of the clearing: fBm hills with the pond's basin pressed in.
    double Ground(double x, double y) const
    {
        // The height blends from the noise hills to the pond bed by t, which is 1 up to the pond's
        // radius and 0 from radius + bank outwards. The bank width is a divisor and must be above
        // 0. The distance below also counts the centre's z, so the basin has its full size only
        // with the centre at z = 0.
        const json& terrain = m_Layout.at("terrain");
        const double scale = terrain.at("noiseScale").get<double>();
        double h = terrain.at("base").get<double>() +
                   terrain.at("height").get<double>() *
                       m_Noise.Fbm(x * scale, y * scale, terrain.at("octaves").get<int>());
        const double d = Length(Vec3{x, y, 0} - m_PondCentre);
        // With radius 100 and bank 20, a point 110 from the centre gives t = 0.5, one at 100 gives
        // 1 and one at 120 gives 0. The smoothing two lines down flattens both ends of the ramp,
        // so the bank joins hill and bed without a crease.
        double t = (m_PondRadius + m_Bank - d) / m_Bank;
        t = std::fmin(std::fmax(t, 0.0), 1.0);
        t = t * t * (3.0 - 2.0 * t);
        // The bed starts at the water level at the bank's outer edge and reaches full depth one
        // bank width inside the radius. With radius 100, bank 20 and depth 10 it lies 2.5 under
        // the water at distance 110, 5 at 100 and 10 from 80 inwards. Beyond 120 the formula rises
        // above the water, but there t is 0 and the bed has no weight.
        const double bed =
            m_WaterLevel - m_Depth * std::fmin(1.0, (m_PondRadius + m_Bank - d) / (m_Bank * 2.0));
        return h * (1.0 - t) + bed * t;
    }

    // A negative `above` sinks an object into the ground, which hides its foot on a slope.
    Vec3 OnGround(double x, double y, double above) const { return {x, y, Ground(x, y) + above}; }

    // Every surface is textured; the ground's layers are lit by baked light maps on set 1.
    void Materials()
    {
        // One texture of a material: its map type, the texture-coordinate set it reads, its file
        // and how it behaves outside 0..1.
        struct Layer {
            const char* type;
            int set;
            const char* texture;
            int addressModes;
        };
        // One row per material. A reference alpha above 0 goes with the rows that use a
        // DiffuseAlpha map; the names here must match those the mesh steps pass.
        const struct {
            const char* name;
            Color colour;
            std::vector<Layer> layers;
            int alphaRef;
            bool twoSided;
        } materials[] = {
            {"Landscape",
             {0.95f, 0.95f, 1, 1},
             {{"Diffuse", 0, "Ground01.dds", kAddressWrap},
              {"Diffuse2", 0, "Ground02.dds", kAddressWrap},
              {"Light", 1, "Landscape01_Light.dds", kAddressClamp}},
             0,
             false},
            {"Bank",
             {0.9f, 0.9f, 1, 1},
             {{"Diffuse", 0, "Ground01.dds", kAddressWrap},
              {"Diffuse2", 0, "Ground02.dds", kAddressWrap},
              {"Light", 1, "Landscape02_Light.dds", kAddressClamp}},
             0,
             false},
            {"Water", {0.2f, 0.3f, 0.35f, 1}, {{"Diffuse", 0, "Water01.dds", kAddressWrap}}, 0, false},
            // The grass surface is hidden; its light map lights the blades.
            {"Grass_Surface",
             {0.6f, 0.7f, 0.6f, 1},
             {{"Diffuse", 0, "Ground02.dds", kAddressWrap},
              {"Light", 1, "Grass_Surface01_Light.dds", kAddressWrap}},
             0,
             false},
            {"Grass_Sample", {1, 1, 1, 1}, {{"DiffuseAlpha", 0, "Grass01.dds", kAddressClamp}}, 96, true},
            {"Background",
             {0.3f, 0.35f, 0.45f, 1},
             {{"DiffuseAlpha", 0, "Treeline01.dds", kAddressWrap}},
             128,
             false},
            {"Mountains",
             {0.18f, 0.2f, 0.3f, 1},
             {{"Diffuse", 0, "Mountains01.dds", kAddressWrap}},
             0,
             false},
            {"Sunset", {0.9f, 0.5f, 0.3f, 1}, {{"DiffuseAlpha", 0, "Sunset01.dds", kAddressClamp}}, 1, false},
            {"Stars", {1, 1, 1, 1}, {{"Diffuse", 0, "Stars01.dds", kAddressWrap}}, 0, false},
            {"Wood", {0.8f, 0.75f, 0.75f, 1}, {{"Diffuse", 0, "Bark01.dds", kAddressWrap}}, 0, false},
            {"Leaves",
             {0.75f, 0.85f, 0.8f, 1},
             {{"DiffuseAlpha", 0, "Leaves01.dds", kAddressClamp}},
             110,
             true},
            {"Mushroom", {0.9f, 0.85f, 0.85f, 1}, {{"Diffuse", 0, "Mushroom01.dds", kAddressWrap}}, 0, false},
            {"Branch",
             {0.75f, 0.85f, 0.8f, 1},
             {{"DiffuseAlpha", 0, "Leaves02.dds", kAddressClamp}},
             110,
             true},
            {"Door", {1, 0.9f, 0.8f, 1}, {{"Diffuse", 0, "Door01.dds", kAddressWrap}}, 0, false},
            {"Mist", {0.7f, 0.72f, 0.95f, 1}, {{"DiffuseAlpha", 0, "Mist01.dds", kAddressWrap}}, 1, true},
            {"ShadowBox", {0, 0, 0, 1}, {}, 0, false},
            {"Obstacle", {0.5f, 0.5f, 0.5f, 1}, {}, 0, false}};
        // Registers the material, then its textures layer by layer, so the maps keep the order of
        // the table. The loops after this one adjust single materials by name and therefore need
        // them to exist already.
        for (const auto& desc : materials) {
            MaterialDesc& material = m_Model.AddMaterial(desc.name, desc.colour);
            material.alphaRef = desc.alphaRef;
            material.twoSided = desc.twoSided;
            for (const Layer& layer : desc.layers) {
                material.maps.push_back({layer.type, layer.set, {layer.texture}, layer.addressModes});
                m_Model.AddTexture(layer.texture);
            }
        }
        // The sky shines by itself: no light of the scene falls on it.
        for (MaterialDesc& material : m_Model.materials)
            if (material.name == "Stars" || material.name == "Sunset") {
                material.emissive = {1, 1, 1, 1};
                // Black diffuse and ambient colours cancel the scene's lights, leaving just the
                // emissive term set above.
                material.diffuse = material.ambient = {0, 0, 0, 1};
            }
        // The doors glow with the warm light inside the homes.
        for (MaterialDesc& material : m_Model.materials)
            if (material.name == "Door")
                material.emissive = {0.85f, 0.5f, 0.2f, 1};
        // The mountains stand dark violet against the sky, whatever the moon lights.
        for (MaterialDesc& material : m_Model.materials)
            if (material.name == "Mountains")
                material.emissive = {0.3f, 0.24f, 0.42f, 1};
        // The earth layer takes the material's bluish tint; the moss covers what faces up.
        for (MaterialDesc& material : m_Model.materials)
            if (material.name == "Landscape" || material.name == "Bank")
                material.metadata = R"({"diffuseMixMode":"MULTIPLY","diffuseMixIndex":0})";
    }

    // Adds an object with one mesh and names the mesh's material, replacing a name set before. A
    // caller that needs a second material pushes another mesh onto the returned object, as the
    // trees do with their crowns.
    GeomDesc& Mesh(const std::string& name, const Matrix& placement, MeshDesc mesh,
                   const std::string& material)
    {
        GeomDesc& geom = m_Model.AddGeom(name, placement);
        mesh.material = material;
        geom.meshes.push_back(std::move(mesh));
        return geom;
    }

    // Lays two grids: a wide one around the origin and a finer one around the pond. Each gets a
    // light-map entry whose centre and size must equal those of its mesh, or the baked light would
    // be shifted against the ground.
    void Terrain()
    {
        const json& terrain = m_Layout.at("terrain");
        const double size = terrain.at("size").get<double>();
        const int cells = terrain.at("cells").get<int>();
        const double pondArea = m_PondRadius + m_Bank;
        // The wide ground sinks under the finer banks and bed of Landscape02 inside the pond's square.
        auto outer = [&](double x, double y) {
            const Vec3 local = Vec3{x, y, 0} - m_PondCentre;
            // The test is a square, not a circle, because the finer grid that takes over here is
            // square too. Ten units below the deepest bed keep the coarse triangles from poking
            // through it.
            if (std::fabs(local.x) < pondArea && std::fabs(local.y) < pondArea)
                return m_WaterLevel - m_Depth - 10.0;
            return Ground(x, y);
        };
        Mesh("Landscape01", Translation({}),
             GridMesh(cells, size, outer, size / 100.0, kFvfPositionNormalTex2), "Landscape");
        m_LightMaps.push_back({"Landscape01_Light.dds", {}, size, kLandscapeLightPixels, 1.0});
        // One wide cell is added to the pond's square, half of it on each side, so the fine grid
        // overlaps the edge where the wide ground dips. With a size of 2000 and 100 cells, that is
        // 10 units beyond each edge.
        const double bedSize = 2.0 * pondArea + size / cells;
        // The grid asks for heights in its own coordinates, while Ground expects scene
        // coordinates. The offset must match the translation given to the mesh below.
        auto bed = [&](double x, double y) { return Ground(x + m_PondCentre.x, y + m_PondCentre.y); };
        Mesh("Landscape02", Translation(m_PondCentre),
             GridMesh(m_Layout.at("pond").at("bedCells").get<int>(), bedSize, bed, bedSize / 100.0,
                      kFvfPositionNormalTex2),
             "Bank");
        m_LightMaps.push_back({"Landscape02_Light.dds", m_PondCentre, bedSize, kBankLightPixels, 1.0});
    }

    void Water()
    {
        // The sheet's edges lie halfway up the bank, but its corners reach about 1.41 times as
        // far: with radius 100 and bank 20, 110 and about 156 units from the centre. The ground
        // out there has to stand above the water level to hide them.
        const double size = 2.0 * (m_PondRadius + m_Bank / 2);
        auto flat = [](double, double) { return 0.0; };
        Mesh("Water01", Translation({m_PondCentre.x, m_PondCentre.y, m_WaterLevel}),
             GridMesh(16, size, flat, 4.0, kFvfPositionNormalTex2), "Water");
    }

    // "Wyldra01": a translucent veil of mist in three sheets over the pond; the scene set-up
    // sorts its triangles far to near from the start camera.
    void Mist()
    {
        // The sheets lie 3, 7 and 12 above the water, each 40 narrower than the one below. A
        // radius of 150 gives 300, 260 and 220; the radius must exceed 40 for the top sheet to
        // keep a positive size.
        const double size = 2.0 * m_PondRadius;
        auto flat = [](double, double) { return 0.0; };
        MeshDesc veil;
        const double heights[] = {3, 7, 12};
        for (int sheet = 0; sheet < 3; ++sheet)
            AppendMesh(
                veil,
                GridMesh(kMistCells, size - 40 * sheet, flat, 1.5 + sheet * 0.7, kFvfPositionNormalTex1),
                {0, 0, heights[sheet]});
        Mesh("Wyldra01", Translation({m_PondCentre.x, m_PondCentre.y, m_WaterLevel}), std::move(veil),
             "Mist");
    }

    // Rings, afterglow and dome are nested by the distances in the layout. The outlines use whole
    // multiples of the angle, such as 7a or 11a, so their heights agree where a ring closes on
    // itself.
    void Sky()
    {
        const json& sky = m_Layout.at("sky");
        Random random(SeedOf("Mountains", m_Seed));
        Mesh("Background01", Translation(m_PondCentre),
             RingMesh(
                 sky.at("background").get<double>(), -60, [](double a) { return 300 + 40 * Sin(7 * a); }, 64),
             "Background");
        // The two waves add up to at most 220, so this ridge varies within 160 to 600; the second
        // range, with 600 as its middle and waves of up to 290, stays within 310 to 890.
        Mesh("Mountains01", Translation(m_PondCentre),
             RingMesh(
                 sky.at("mountains1").get<double>(), -40,
                 [](double a) { return 380 + 160 * Sin(3 * a) + 60 * Sin(11 * a + 1); }, 96),
             "Mountains");
        Mesh("Mountains02", Translation(m_PondCentre),
             RingMesh(
                 sky.at("mountains2").get<double>(), -40,
                 [](double a) { return 600 + 200 * Sin(2 * a + 2) + 90 * Sin(9 * a); }, 96),
             "Mountains");
        // The afterglow low in the west.
        const double sunset = sky.at("sunset").get<double>();
        // The quad is modelled in the x-z plane, so a quarter turn sets it across the x axis.
        // Unlike the rings and the dome, it is placed from the scene's origin and not from the
        // pond.
        Mesh("Sunset01", TurnedAt(Radians(90), {-sunset, 0, -100}), QuadMesh(3000, 900), "Sunset");
        // The sky itself: a dome seen from inside, its texture the dusk gradient, the
        // afterglow in the west, the moon in the east and the stars.
        const double radius = sky.at("stars").get<double>();
        // The profile is a quarter circle: t = 0 gives the full radius, t = 0.6 gives 0.8 of it,
        // and t = 1 would give zero. The added 1 keeps the top ring from collapsing into a point,
        // and fmax guards the root against a tiny negative value from rounding.
        MeshDesc dome = LatheMesh(
            kDomeRings, kDomeSegments, radius,
            [radius](double, double t) { return radius * std::sqrt(std::fmax(0.0, 1 - t * t)) + 1; }, 1, 1);
        // The lathe's shape faces outwards. Floats 3 to 5 of a vertex are its normal; turning them
        // inwards must go together with the reversed winding below, or lighting and face culling
        // would disagree.
        for (std::vector<float>& vertex : dome.vertices)
            for (int axis = 3; axis < 6; ++axis)
                vertex[size_t(axis)] = -vertex[size_t(axis)];
        // Swapping two corners of a triangle reverses its winding, so the front faces look at the
        // viewer inside.
        for (size_t i = 0; i + 2 < dome.indices.size(); i += 3)
            std::swap(dome.indices[i + 1], dome.indices[i + 2]);
        Mesh("Stars01", Translation(m_PondCentre + Vec3{0, 0, kDomeBase}), std::move(dome), "Stars");
    }

    // A tall tree: a bark trunk flaring into roots, and a crown of leaf cards.
    void Tree(Random& random, Vec3 base, MeshDesc& trunks, MeshDesc& crowns)
    {
        // Appends one tree to meshes shared by its whole group. The random draws come in a fixed
        // sequence, so an added or removed draw changes the rest of this tree and the group's
        // later trees.
        const double height = random.Range(300, 450);
        const double radius = random.Range(12, 20);
        const double phase = random.Range(0, 2 * kPi);
        const MeshDesc trunk = LatheMesh(
            kTrunkRings, kTrunkSegments, height * 0.8,
            [&](double angle, double t) {
                // The cosine gives five root ridges, its negative half is cut to zero, and the
                // cube makes them narrow. The exponential ends them quickly with height: about a
                // quarter is left at t = 0.1 and under 2 % at t = 0.3.
                const double roots = std::pow(std::fmax(0.0, Cos(5 * angle + phase)), 3) * std::exp(-t * 14);
                // Leaving out the bark's 4 % ripple, a radius of 15 becomes 25.5 on a root's ridge
                // at the foot and 6 at the top.
                return radius * (1 - 0.6 * t) * (1 + 0.7 * roots) * (1 + 0.04 * Sin(11 * angle + 7 * t));
            },
            2, height / 150);
        AppendMesh(trunks, trunk, base);
        // The crown overlaps the trunk's end. For a height of 400 the trunk stops at 320, while
        // the cards' centres lie between 160 and 384 and up to 80 from the axis.
        const Vec3 centre = base + Vec3{0, 0, height * 0.68};
        const double spread = height * 0.2, rise = height * 0.28;
        for (int card = 0; card < kCrownCards; ++card) {
            const double angle = random.Range(0, 2 * kPi), lift = random.Range(-1, 1);
            // The root of the random number spreads cards evenly over the crown's disc instead of
            // crowding them at the middle. The second factor narrows the crown to about 63 % at
            // its top and bottom, and since lift stays within -1 to 1 its root is real.
            const double reach = std::sqrt(random.Unit()) * std::sqrt(1 - lift * lift * 0.6);
            const Vec3 at =
                centre + Vec3{Cos(angle) * spread * reach, Sin(angle) * spread * reach, lift * rise};
            // Each card faces outwards, its twig end up, drooping a little out from the crown.
            const Vec3 outward{Cos(angle), Sin(angle), 0};
            // The cross product is a level unit vector, so adding the small upward tilt cannot
            // give a zero vector to Normalize.
            const Vec3 along = Normalize(Cross({0, 0, 1}, outward) + Vec3{0, 0, random.Range(-0.3, 0.3)});
            const Vec3 down = Normalize(Vec3{0, 0, -1} + outward * random.Range(0.1, 0.5));
            const double size = random.Range(50, 80);
            // The card grows downwards from half its size above `at`, which centres it there. Both
            // of its axes are reversed compared with an upright card; the two reversals cancel, so
            // it still faces the same way.
            AppendMesh(
                crowns,
                CardMesh(down * (-size * 0.5), along * -1.0, down, size, size, 0, 1, kFvfPositionNormalTex1),
                at);
        }
    }

    // Places trees, mushrooms, the broken tree and the bush, then hands over to the branches and
    // the grass. Trees are merged into two objects, each with a bark mesh and a leaf mesh.
    void Plants()
    {
        const json& trees = m_Layout.at("trees");
        for (int object = 1; object <= 2; ++object) {
            const std::string name = Numbered("Trees%02d", object);
            Random random(SeedOf(name, m_Seed));
            MeshDesc trunks, crowns;
            for (int i = 0; i < trees.at("perObject").get<int>(); ++i) {
                // Trees stand in equal sectors around the pond, shifted by half a sector between
                // the two objects and by up to 0.3 of one at random. With 10 per object a sector
                // is 36 degrees, so neighbours in one object stay at least 14.4 degrees apart.
                const double angle =
                    2 * kPi * (i + 0.5 * object + random.Range(-0.3, 0.3)) / trees.at("perObject").get<int>();
                const double distance =
                    random.Range(trees.at("inner").get<double>(), trees.at("outer").get<double>());
                const double x = m_PondCentre.x + distance * Cos(angle),
                             y = m_PondCentre.y + distance * Sin(angle);
                // Four units of trunk are sunk so that the flared foot stays buried on sloping
                // ground. The recorded spot is this sunken point.
                const Vec3 base = OnGround(x, y, -4);
                Tree(random, base, trunks, crowns);
                m_TreeSpots.push_back(base);
            }
            GeomDesc& geom = Mesh(name, Translation({}), std::move(trunks), "Wood");
            crowns.material = "Leaves";
            geom.meshes.push_back(std::move(crowns));
        }
        int index = 1;
        // Mushrooms are numbered from 1 in the order of the layout and stand one unit deep in the
        // ground.
        for (const json& spot : m_Layout.at("mushrooms")) {
            const Vec3 base = OnGround(spot.at(0).get<double>(), spot.at(1).get<double>(), -1);
            Mesh(Numbered("Mushroom%02d", index++), Translation(base), MushroomMesh(), "Mushroom");
        }
        const json& broken = m_Layout.at("brokenTree");
        Mesh("BrokenTree01",
             TurnedAt(0.4, OnGround(broken.at(0).get<double>(), broken.at(1).get<double>(), -2)),
             LatheMesh(
                 6, 24, 90,
                 [](double angle, double t) {
                     // The trunk narrows from 18 to 13. Above 85 % of its height a wave of up to 6
                     // units is added to the radius, which makes the break ragged.
                     return (18 - 5 * t) * (1 + 0.08 * Sin(9 * angle)) + (t > 0.85 ? 6 * Sin(13 * angle) : 0);
                 },
                 2, 0.8),
             "Wood");
        const json& bush = m_Layout.at("bush");
        Random bushRandom(SeedOf("Bush01", m_Seed));
        MeshDesc bushMesh;
        for (int card = 0; card < 24; ++card) {
            const double angle = bushRandom.Range(0, 2 * kPi);
            // The level part has length 1 before normalizing, so the direction is never straight
            // up and the cross product on the next line cannot vanish.
            const Vec3 outward = Normalize(Vec3{Cos(angle), Sin(angle), bushRandom.Range(0.2, 1.2)});
            const Vec3 along = Normalize(Cross({0, 0, 1}, outward));
            AppendMesh(bushMesh, CardMesh({}, along, outward, 40, 40, 0, 1, kFvfPositionNormalTex1),
                       {bushRandom.Range(-12, 12), bushRandom.Range(-12, 12), bushRandom.Range(0, 14)});
        }
        Mesh("Bush01", Translation(OnGround(bush.at(0).get<double>(), bush.at(1).get<double>(), 0)),
             std::move(bushMesh), "Leaves");
        Branches();
        Grass();
    }

    // A giant mushroom: a pale stalk and a spotted cap (the texture's lower half is the stalk).
    static MeshDesc MushroomMesh()
    {
        // Stalk and cap each span half of the texture's height. The stalk's coordinates are moved
        // down by 0.5 before the cap is appended; done afterwards, the shift would move the cap's
        // as well.
        MeshDesc mushroom = LatheMesh(
            4, 16, 26, [](double angle, double t) { return (5.5 - 1.5 * t) * (1 + 0.05 * Sin(5 * angle)); },
            1, 0.5);
        for (std::vector<float>& vertex : mushroom.vertices)
            vertex[7] += 0.5f;
        const MeshDesc cap = LatheMesh(
            6, 24, 12,
            [](double angle, double t) {
                return 24 * std::sqrt(std::fmax(0.0, 1 - t * t)) * (1 + 0.03 * Sin(7 * angle)) + 0.5;
            },
            1, 0.5);
        // The cap starts 4 units below the top of the 26-unit stalk, so the stalk's open end is
        // hidden inside it.
        AppendMesh(mushroom, cap, {0, 0, 22});
        return mushroom;
    }

    // The swaying branches hang into the views of the tour's camera groups, at the edge of
    // the picture: sprays of leaf cards whose v is 1 at the twig and 0 at the leaf's tip.
    void Branches()
    {
        // Each branch is placed relative to a camera's eye as CameraEye computes it, so it follows
        // when the layout moves that camera.
        int index = 1;
        for (const json& branch : m_Layout.at("branches")) {
            // Groups are numbered from 1 in the layout. A 0 would wrap around to a huge index,
            // which at() rejects with an exception.
            const json& group = m_Layout.at("cameraGroups").at(branch.at("group").get<size_t>() - 1);
            const Vec3 eye = CameraEye(group, branch.at("camera").get<int>());
            const Vec3 target = ToVec3(group.at("target"));
            // The view direction is flattened, so `ahead` and `side` stay level even when the
            // camera looks down. The target must not lie straight above or below the eye, where
            // this vector would be zero.
            const Vec3 forward = Normalize(Vec3{target.x - eye.x, target.y - eye.y, 0});
            const Vec3 right = Cross(forward, {0, 0, 1});
            const Vec3 root = eye + forward * branch.at("ahead").get<double>() +
                              right * branch.at("side").get<double>() +
                              Vec3{0, 0, branch.at("up").get<double>()};
            // The twig reaches in from the picture's edge towards its middle.
            const Vec3 inward = right * (branch.at("side").get<double>() > 0 ? -1.0 : 1.0);
            Random random(SeedOf(Numbered("Branch%02d", index), m_Seed));
            MeshDesc spray;
            // The spray's format must be the one its cards are built with.
            spray.vertexFormat = kFvfPositionNormalTex2;
            for (int card = 0; card < kBranchCards; ++card) {
                // Runs from 0 at the twig's root to 1 at its tip. With 16 cards over 40 units they
                // sit about 2.7 apart, and the twig sags by 10 units towards the tip.
                const double t = double(card) / (kBranchCards - 1);
                const Vec3 at = inward * (t * kBranchLength) + Vec3{0, 0, -t * 10 + random.Range(-2, 2)};
                const Vec3 hang =
                    Normalize(inward * random.Range(-0.3, 0.6) + forward * random.Range(-0.5, 0.5) +
                              Vec3{0, 0, random.Range(-1.0, -0.4)});
                const Vec3 along = Normalize(Cross(hang, forward) + Vec3{0, 0, 0.001});
                const double size = random.Range(8, 13);
                AppendMesh(spray, CardMesh({}, along, hang, size, size, 0, 1, kFvfPositionNormalTex2), at);
            }
            Mesh(Numbered("Branch%02d", index++), Translation(root), std::move(spray), "Branch");
        }
    }

    // Builds the surface that carries the grass, its light map and the sample plants. It also
    // records the grid's size and cell count in the clearing, where the surface's cache later
    // takes the cell count from.
    void Grass()
    {
        const json& grass = m_Layout.at("grass");
        const double size = grass.at("size").get<double>();
        // Over the pond the surface stays just under the water instead of following the bed down.
        // Ground 8 below the water level is raised to 2 below, and the added 0.5 leaves the
        // surface 1.5 below.
        auto above = [&](double x, double y) {
            return std::fmax(Ground(x + m_PondCentre.x, y + m_PondCentre.y), m_WaterLevel - 2.0) + 0.5;
        };
        const int cells = grass.at("cells").get<int>();
        Mesh("Grass_Surface01", Translation(m_PondCentre),
             GridMesh(cells, size, above, size / 50.0, kFvfPositionNormalTex2), "Grass_Surface");
        m_LightMaps.push_back({"Grass_Surface01_Light.dds", m_PondCentre, size, kGrassLightPixels, 0.55});
        m_Clearing.grassSize = size;
        m_Clearing.grassCells = cells;
        for (int i = 1; i <= grass.at("samples").get<int>(); ++i)
            Mesh(Numbered("Grass_Sample%02d", i), Translation({0, 0, -1000}), GrassSample(i), "Grass_Sample");
    }

    // The seven grass samples, each a few crossed cards of one column of the grass atlas:
    // short blades, stalks, reeds, ferns, two flowers and clover. Sizes are before the
    // shipped total scales (140 % to 290 %) and the density's share of them.
    MeshDesc GrassSample(int sample)
    {
        struct Sample {
            GrassCard card;
            double width, height;
            int cards;
        };
        static const Sample kSamples[] = {{GrassCard::Blades, 5, 4, 3},
                                          {GrassCard::Stalks, 4, 7, 2},
                                          {GrassCard::Reeds, 4, 8, 3},
                                          {GrassCard::Fern, 5, 2.5, 4},
                                          {GrassCard::YellowFlower, 2.5, 2.5, 2},
                                          {GrassCard::VioletFlower, 2.5, 2.5, 2},
                                          {GrassCard::Clover, 3, 1.6, 2}};
        // Samples are numbered from 1, and numbers past the seventh start the table over: sample 8
        // uses the blades again, but with its own random angles.
        const Sample& desc = kSamples[(sample - 1) % std::size(kSamples)];
        // The atlas is divided into one column more than there are card types, which makes eight.
        const double columns = double(GrassCard::Count) + 1;
        // Each side is inset by 2 % of a column, so texture filtering does not pick up the
        // neighbouring plant. The fern, card 3, gets u from 3.02 / 8 = 0.3775 to 3.98 / 8 =
        // 0.4975.
        const double u0 = (double(desc.card) + 0.02) / columns, u1 = (double(desc.card) + 0.98) / columns;
        Random random(SeedOf(Numbered("Grass_Sample%02d", sample), m_Seed));
        MeshDesc mesh;
        for (int card = 0; card < desc.cards; ++card) {
            // The cards are spread over half a turn because a card turned by 180 degrees covers
            // the same plane. Three cards stand at 0, 60 and 120 degrees, each up to 0.2 radians
            // off.
            const double angle = kPi * card / desc.cards + random.Range(-0.2, 0.2);
            const Vec3 along{Cos(angle), Sin(angle), 0};
            // Ferns spread their fronds outwards and low; the rest stand nearly upright.
            const Vec3 up =
                desc.card == GrassCard::Fern
                    ? Normalize(Cross(along, {0, 0, 1}) * (card % 2 == 0 ? 1.0 : -1.0) + Vec3{0, 0, 0.8})
                    : Normalize(Vec3{random.Range(-0.1, 0.1), random.Range(-0.1, 0.1), 1});
            // Fern fronds share one root point; the other plants' cards are scattered up to 0.8
            // from it along each axis.
            const Vec3 at = desc.card == GrassCard::Fern
                                ? Vec3{}
                                : Vec3{random.Range(-0.8, 0.8), random.Range(-0.8, 0.8), 0};
            AppendMesh(mesh, CardMesh({}, along, up, desc.width, desc.height, u0, u1, kFvfPositionNormalTex1),
                       at);
        }
        return mesh;
    }

    // Builds each home around a stump: door, light position, footpath, inner box, camera obstacle
    // and flight paths. The stumps themselves are gathered into one mesh, which is added after the
    // loop.
    void Homes()
    {
        const json& stump = m_Layout.at("homeStump");
        const double radius = stump.at("radius").get<double>();
        const double height = stump.at("height").get<double>();
        const double doorHeight = stump.at("doorHeight").get<double>();
        MeshDesc wood;
        int home = 1;
        for (const json& homeLayout : m_Layout.at("homes")) {
            // The base lies 3 below the ground, and the door's height is measured from there: a
            // doorHeight of 5 puts the door's lower edge 2 above the ground.
            const Vec3 base = OnGround(homeLayout.at("position").at(0).get<double>(),
                                       homeLayout.at("position").at(1).get<double>(), -3);
            const double facing = Radians(homeLayout.at("facing").get<double>());
            const Vec3 out{Cos(facing), Sin(facing), 0};
            AppendMesh(wood, StumpMesh(radius, height, facing), base);
            // Half a unit outside the wall, so the door does not sink into the bark. Lights and
            // HomePaths start from this same point.
            const Vec3 door = base + out * (radius + 0.5) + Vec3{0, 0, doorHeight};
            m_Homes.push_back(door);
            // doors and doorFacings are filled together, so one index addresses the same home in
            // both. The stored height is that of the sunken base, not of the door.
            m_Clearing.doors.push_back({door.x, door.y, base.z});
            m_Clearing.doorFacings.push_back(out);
            FootPath(door, out);
            DoorWithKnob(home, door, facing);
            // The dark inside of the hollow stump, seen through its open top; characters
            // flying in at the door fade into the home's fog near it.
            const double inside = radius / 2, depth = (height - 2) / 2;
            Mesh(Numbered("Shadow_box%02d", home), Translation(base),
                 BoxMesh({inside, inside, depth}, {0, 0, depth}), "ShadowBox");
            Mesh(Numbered("Camera_obstacle%02d", home), Translation(base),
                 BoxMesh({radius, radius, height / 2}, {0, 0, height / 2}), "Obstacle");
            // Passes the home's number on for the names of its flight paths, so it must run before
            // the number is raised.
            HomePaths(home, door, facing);
            ++home;
        }
        Mesh("Wood01", Translation({}), std::move(wood), "Wood");
    }

    // An old hollow stump: bark, six roots flaring at its foot (the door between two of them).
    static MeshDesc StumpMesh(double radius, double height, double facing)
    {
        return LatheMesh(
            kStumpRings, kStumpSegments, height,
            [=](double angle, double t) {
                // At the door's angle the cosine is -1 and is cut to zero, so no root grows there;
                // the nearest ridges stand 30 degrees to either side. A stump with radius 30 thus
                // measures about 30 at the door's foot and 48 on a ridge, before the bark's
                // ripple.
                const double roots =
                    std::pow(std::fmax(0.0, Cos(6 * (angle - facing) + kPi)), 3) * std::exp(-t * 9);
                return radius * (1 - 0.1 * t) * (1 + 0.6 * roots) * (1 + 0.03 * Sin(14 * angle + 9 * t));
            },
            3, height / 60);
    }

    // The trodden path from a door down to the pond's bank.
    void FootPath(Vec3 door, Vec3 out)
    {
        // The path has four points: just outside the door, a straight step away from it, a bend
        // pushed outwards by 15, and the bank. The door must not share the pond centre's x and y,
        // where the direction would be zero.
        const Vec3 toPond = Normalize(Vec3{m_PondCentre.x - door.x, m_PondCentre.y - door.y, 0});
        // Going back from the centre towards the door ends on the near side of the pond, halfway
        // across the bank.
        const Vec3 bank = m_PondCentre - toPond * (m_PondRadius + m_Bank * 0.5);
        const Vec3 step = door + out * 20.0;
        m_Clearing.paths.push_back({door + out * 8.0, step, (step + bank) * 0.5 + out * 15.0, bank});
    }

    // The door turns open about its hinge in one second and closes in the next.
    void DoorWithKnob(int home, Vec3 door, double facing)
    {
        const std::string name = Numbered("Door%02d", home);
        // The box is shifted so that its y runs from 0 to 10 and its z from 0 to 14. The object's
        // origin is then the hinge at the lower edge, and turning the object swings the door
        // instead of spinning it about its middle.
        GeomDesc& geom = Mesh(name, TurnedAt(facing, door), BoxMesh({1, 5, 7}, {0, 5, 7}), "Door");
        // Starts from an empty list, so the seven keys below are the door's whole motion.
        geom.object.keys.clear();
        // Angles in radians, ten frames apart: the door is widest at frame 30 with 1.6, about 92
        // degrees, and shut again at frame 60.
        const double openings[] = {0, 0.5, 1.2, 1.6, 1.2, 0.5, 0};
        for (int i = 0; i < 7; ++i)
            geom.object.keys.push_back({FrameTime(i * 10), TurnedAt(facing + openings[i], door)});
        // The knob is a child of the door and moves with it. It sits at y = 8.5 of 10, near the
        // edge away from the hinge.
        GeomDesc& knob = m_Model.AddGeom(name + "_knob", Translation({1.5, 8.5, 7}), name);
        knob.meshes.push_back(BoxMesh({0.6, 0.6, 0.6}, {}));
        knob.meshes.back().material = "Wood";
    }

    // Adds the layout's flight paths to one home. Each comes from its outer point over a bend to a
    // spot 3 units in front of the door.
    void HomePaths(int home, Vec3 door, double facing)
    {
        int index = 1;
        for (const json& path : m_Layout.at("homePaths")) {
            // Offsets are given in the door's frame: x outwards from the stump.
            const Matrix frame = TurnedAt(facing + kPi, {0, 0, 0});
            auto local = [&](const json& offset) {
                const Vec3 o = ToVec3(offset);
                // The half turn in the frame and the two minus signs cancel each other, so
                // changing one requires changing the other. For a door facing along x, the offset
                // (10, 2, 3) becomes (-10, -2, 3) and is turned back to (10, 2, 3) from the door.
                return door + Transform(frame, {-o.x, -o.y, o.z});
            };
            AddRide(Numbered("Dummy_home%02d_%02d", home, index++),
                    {local(path.at("out")), local(path.at("bend")),
                     door + Transform(TurnedAt(facing, {}), {3, 0, 0})});
        }
    }

    // Turns points into a keyed object. When the points cannot be ridden, the fault is noted under
    // the object's name, the object is left out and the build goes on.
    void AddRide(const std::string& name, const std::vector<Vec3>& points)
    {
        std::string fault;
        std::vector<Key> keys = RideKeys(points, m_Ride, fault);
        if (!fault.empty()) {
            m_Faults.push_back(name + ": " + fault);
            return;
        }
        // std::move is just a cast here; the keys change hands in the assignment, after front()
        // has been read for the placement.
        m_Model.AddGeom(name, keys.front().matrix).object.keys = std::move(keys);
    }

    // Adds objects without meshes that mark places: flight ways, resting spots, bug swarms, the
    // butterflies' area and the scale. Ways, bugs and the area are given relative to the pond's
    // centre.
    void Spots()
    {
        int index = 1;
        for (const json& way : m_Layout.at("ways")) {
            std::vector<Vec3> points;
            for (const json& point : way.at("points"))
                points.push_back(ToVec3(point) + m_PondCentre);
            AddRide(Numbered("Dummy_glimm_way%02d", index++), points);
        }
        const json& statics = m_Layout.at("statics");
        Random random(SeedOf("Dummy_glimm_stat", m_Seed));
        const int count = statics.at("count").get<int>();
        for (int i = 1; i <= count; ++i) {
            // Spots are spread evenly around the pond and shifted by up to 0.3 of a step, so they
            // keep their order around the circle.
            const double angle = 2 * kPi * (i + random.Range(-0.3, 0.3)) / count;
            const double distance = random.Range(statics.at("innerRadius").get<double>(),
                                                 statics.at("outerRadius").get<double>());
            const Vec3 at =
                OnGround(m_PondCentre.x + distance * Cos(angle), m_PondCentre.y + distance * Sin(angle),
                         random.Range(statics.at("height").at(0).get<double>(),
                                      statics.at("height").at(1).get<double>()));
            // Each spot is turned to look at the pond's centre.
            m_Model.AddGeom(Numbered("Dummy_glimm_stat%02d", i), Heading(m_PondCentre - at, at));
        }
        index = 1;
        for (const json& bugs : m_Layout.at("bugs")) {
            // The first swarm has no number and the second is 01, so three swarms are named
            // Dummy_Bugs, Dummy_Bugs01 and Dummy_Bugs02.
            const std::string name = index == 1 ? "Dummy_Bugs" : Numbered("Dummy_Bugs%02d", index - 1);
            const Vec3 spot = ToVec3(bugs) + m_PondCentre;
            // The layout's z counts from the ground or from the water, whichever is higher, so a
            // swarm over the pond stays above its surface.
            m_Model.AddGeom(name, Translation({spot.x, spot.y,
                                               std::fmax(Ground(spot.x, spot.y), m_WaterLevel) + spot.z}));
            ++index;
        }
        const json& area = m_Layout.at("butterflyArea");
        const Vec3 centre = ToVec3(area.at("centre")) + m_PondCentre;
        // The area is expressed by three markers and measured from the first: the second lies half
        // the height above it, the third one radius away along x.
        m_Model.AddGeom("Butterflyarea_center01", Translation(centre));
        m_Model.AddGeom("Butterflyarea_height01",
                        Translation(centre + Vec3{0, 0, area.at("height").get<double>() / 2}));
        m_Model.AddGeom("Butterflyarea_radius01",
                        Translation(centre + Vec3{area.at("radius").get<double>(), 0, 0}));
        // Two markers one metre apart, the scale of the scene.
        const Vec3 meter = OnGround(m_PondCentre.x, m_PondCentre.y - m_PondRadius - 60, 5);
        m_Model.AddGeom("Dummy_meter01", Translation(meter));
        m_Model.AddGeom("Dummy_meter02", Translation(meter + Vec3{10, 0, 0}));
    }

    // A left-handed perspective matrix for row vectors, as Direct3D uses it: depth runs from 0 at
    // the near plane to 1 at the far one. With near 1 and far 101, z = 1 gives (1.01 - 1.01) / 1 =
    // 0 and z = 101 gives (102.01 - 1.01) / 101 = 1. Near and far must differ.
    Matrix Projection() const
    {
        const json& camera = m_Layout.at("camera");
        const double fov = Radians(camera.at("fov").get<double>());
        const double yScale = Cos(fov / 2) / Sin(fov / 2);
        const double xScale = yScale / camera.at("aspect").get<double>();
        const double zn = camera.at("near").get<double>(), zf = camera.at("far").get<double>();
        return {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    }

    // Appends a still camera with a single key at time 0. It becomes the last in the list, which
    // the track camera relies on to replace that key.
    void AddCamera(const std::string& name, const Matrix& placement)
    {
        CameraDesc& camera = m_Model.cameras.emplace_back();
        camera.object.name = name;
        camera.object.keys.push_back({0, placement});
        camera.projection = Projection();
    }

    // Where camera `i` (from 1) of a tour group stands.
    Vec3 CameraEye(const json& group, int i) const
    {
        const double spread = Radians(m_Layout.at("cameraSpread").get<double>());
        const int count = group.at("count").get<int>();
        // The group's cameras fan out evenly on both sides of its angle. With a spread of 20
        // degrees, three cameras stand at -20, 0 and 20, and four at -30, -10, 10 and 30.
        const double angle = Radians(group.at("angle").get<double>()) + spread * (i - 1 - (count - 1) / 2.0);
        const double distance = group.at("distance").get<double>();
        const double height = group.at("height").get<double>();
        const Vec3 eye =
            OnGround(m_PondCentre.x + distance * Cos(angle), m_PondCentre.y + distance * Sin(angle), height);
        // Over the pond the height counts from the water instead of the bed, so a camera cannot
        // end up below the surface while its height is positive.
        return {eye.x, eye.y, std::fmax(eye.z, m_WaterLevel + height)};
    }

    // Adds the tour's cameras group by group, then the moving one, and last the boxes around every
    // fourth tree. Those boxes continue the numbering of the stumps' obstacles: after three homes
    // the first tree gets 04.
    void Cameras()
    {
        int group = 1;
        for (const json& groupLayout : m_Layout.at("cameraGroups")) {
            const Vec3 target = ToVec3(groupLayout.at("target"));
            for (int i = 1; i <= groupLayout.at("count").get<int>(); ++i)
                AddCamera(Numbered("Camera%02d_%02d", group, i), LookAt(CameraEye(groupLayout, i), target));
            ++group;
        }
        // The track camera circles the pond once.
        const json& track = m_Layout.at("cameraTrack");
        const int keys = track.at("keys").get<int>();
        const double radius = track.at("radius").get<double>();
        const int frames = track.at("seconds").get<int>() * kFramesPerSecond;
        AddCamera("Camera_track01", {});
        CameraDesc& camera = m_Model.cameras.back();
        // Drops the placeholder key that AddCamera set, which would otherwise precede the circle's
        // own keys.
        camera.object.keys.clear();
        for (int k = 0; k < keys; ++k) {
            // Dividing by keys - 1 puts the last key on the first one's position, which closes the
            // circle. At least two keys are needed, or this divides by zero.
            const double angle = 2 * kPi * k / (keys - 1);
            const Vec3 eye = m_PondCentre +
                             Vec3{radius * Cos(angle), radius * Sin(angle), track.at("height").get<double>()};
            // The integer division by 15 and the multiplication after it round each key's frame
            // down to a multiple of 15. With 300 frames and 8 keys, the second key moves from
            // frame 42 to 30, while the last stays at 300. Keys should be at least 15 frames apart
            // on average, or two could land on the same frame.
            camera.object.keys.push_back(
                {FrameTime(frames * k / (keys - 1) / 15 * 15), LookAt(eye, m_PondCentre)});
        }
        // Trees block the tour's flights too.
        for (size_t i = 0; i < m_TreeSpots.size(); i += 4)
            Mesh(Numbered("Camera_obstacle%02d", int(m_Homes.size() + 1 + i / 4)),
                 Translation(m_TreeSpots[i]), BoxMesh({14, 14, 60}, {0, 0, 60}), "Obstacle");
    }

    // Adds the moon, one warm light per door and the ambient colour. The doors come from m_Homes,
    // so light numbers match home numbers.
    void Lights()
    {
        const json& moon = m_Layout.at("moon");
        LightDesc& moonlight = m_Model.lights.emplace_back();
        moonlight.object.name = "Moonlight01";
        const Vec3 direction = Normalize(ToVec3(moon.at("direction")));
        // The moon must not shine straight down or up: its direction would be parallel to z and
        // this cross product zero.
        const Vec3 x = Normalize(Cross({0, 0, 1}, direction));
        // The light's third axis is the direction it shines in. Its position lies 1000 units back
        // along the beam from the pond's centre.
        moonlight.object.keys.push_back(
            {0, FromAxes(x, Cross(direction, x), direction, m_PondCentre + direction * -1000.0)});
        moonlight.type = "DIRECTIONAL";
        moonlight.diffuse = ToColor(moon.at("colour"));
        const json& warm = m_Layout.at("homeLight");
        for (size_t i = 0; i < m_Homes.size(); ++i) {
            LightDesc& light = m_Model.lights.emplace_back();
            light.object.name = Numbered("Light_home%02d", int(i + 1));
            // Six units above the door's lower edge, a little under the middle of the 14-unit
            // door.
            light.object.keys.push_back({0, Translation(m_Homes[i] + Vec3{0, 0, 6})});
            light.type = "POINT";
            light.diffuse = ToColor(warm.at("colour"));
            light.range = warm.at("range").get<float>();
            light.attenLinear = 0.02f;
        }
        m_Model.hasAmbient = true;
        m_Model.ambient = ToColor(m_Layout.at("ambient"));
    }

    const json& m_Layout;
    std::vector<std::string>& m_Faults;
    // Must stay declared before m_Noise, whose initialiser reads it.
    uint64_t m_Seed;
    ValueNoise m_Noise;
    RideOptions m_Ride;
    Vec3 m_PondCentre;
    double m_PondRadius = 0, m_Bank = 0, m_Depth = 0, m_WaterLevel = 0;
    // Door points, not stump centres, in the order of the layout's homes.
    std::vector<Vec3> m_Homes;
    // The trunks' sunken foot points, object by object.
    std::vector<Vec3> m_TreeSpots;
    SceneModel m_Model;
    Clearing m_Clearing;
    std::vector<LightMapArea> m_LightMaps;
};

} // namespace

// Builds the model, then writes the images and the surface cache into the folder. Problems are
// collected in faults, and the model is returned even when some were found.
SceneModel BuildMainScene(const json& layout, const std::filesystem::path& folder,
                          std::vector<std::string>& faults)
{
    MainSceneBuilder builder(layout, faults);
    SceneModel model = builder.Build();
    // A reference into the builder, whose ground function needs it alive; the builder must
    // therefore stay in scope until both writers are done. Reading it before Build would give an
    // empty clearing.
    const Clearing& clearing = builder.GetClearing();
    WriteClearingImages(layout, clearing, builder.GetLightMaps(), folder, faults);
    // The surface is looked up in the returned model, because the builder's own was moved from.
    // The cache is made from the very mesh that the model holds, so the two agree; the pond's
    // centre is passed along because the mesh is stored relative to it.
    if (const GeomDesc* surface = model.FindGeom("Grass_Surface01")) {
        std::string fault;
        if (!WriteSurfaceCache(folder / "GRASS_SURFACE01.BIN", surface->meshes.front(), clearing.pondCentre,
                               clearing.grassCells, layout.at("grass").at("netCells").get<int>(), fault))
            faults.push_back(fault);
    }
    return model;
}

} // namespace SceneGen
