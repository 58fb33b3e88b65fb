#include "MainScene.h"

#include "MeshShapes.h"
#include "Random.h"
#include "Rides.h"

#include <cmath>
#include <cstdio>

namespace SceneGen {

namespace {

using nlohmann::json;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}
Vec3 ToVec3(const json& v)
{
    return {v.at(0).get<double>(), v.at(1).get<double>(), v.size() > 2 ? v.at(2).get<double>() : 0.0};
}
Color ToColor(const json& v)
{
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(), v.at(3).get<float>()};
}

std::string Numbered(const char* format, int a, int b = 0)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

class MainSceneBuilder {
public:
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

    SceneModel Build()
    {
        m_Model.description =
            "The built-in scene: a dusk clearing with a pond, written by the scene generator";
        Materials();
        Terrain();
        Water();
        Sky();
        Plants();
        Homes();
        Spots();
        Cameras();
        Lights();
        return std::move(m_Model);
    }

private:
    // Ground height of the clearing: fBm hills with the pond's basin pressed in.
    double Ground(double x, double y) const
    {
        const json& terrain = m_Layout.at("terrain");
        const double scale = terrain.at("noiseScale").get<double>();
        double h = terrain.at("base").get<double>() +
                   terrain.at("height").get<double>() *
                       m_Noise.Fbm(x * scale, y * scale, terrain.at("octaves").get<int>());
        const double d = Length(Vec3{x, y, 0} - m_PondCentre);
        double t = (m_PondRadius + m_Bank - d) / m_Bank;
        t = std::fmin(std::fmax(t, 0.0), 1.0);
        t = t * t * (3.0 - 2.0 * t);
        const double bed =
            m_WaterLevel - m_Depth * std::fmin(1.0, (m_PondRadius + m_Bank - d) / (m_Bank * 2.0));
        return h * (1.0 - t) + bed * t;
    }

    Vec3 OnGround(double x, double y, double above) const { return {x, y, Ground(x, y) + above}; }

    void Materials()
    {
        const struct {
            const char* name;
            Color colour;
        } materials[] = {{"Landscape", {0.25f, 0.3f, 0.18f, 1}},
                         {"Bank", {0.3f, 0.26f, 0.18f, 1}},
                         {"Water", {0.2f, 0.3f, 0.35f, 1}},
                         {"Grass", {0.2f, 0.4f, 0.15f, 1}},
                         {"Background", {0.1f, 0.16f, 0.12f, 1}},
                         {"Mountains", {0.18f, 0.2f, 0.3f, 1}},
                         {"Sunset", {0.9f, 0.5f, 0.3f, 1}},
                         {"Stars", {1, 1, 1, 1}},
                         {"Wood", {0.35f, 0.24f, 0.15f, 1}},
                         {"Trees", {0.14f, 0.25f, 0.12f, 1}},
                         {"Mushroom", {0.7f, 0.25f, 0.2f, 1}},
                         {"Bush", {0.16f, 0.3f, 0.14f, 1}},
                         {"Branch", {0.2f, 0.35f, 0.15f, 1}},
                         {"Door", {0.4f, 0.28f, 0.16f, 1}},
                         {"ShadowBox", {0, 0, 0, 1}},
                         {"Obstacle", {0.5f, 0.5f, 0.5f, 1}}};
        for (const auto& material : materials)
            m_Model.AddMaterial(material.name, material.colour);
        m_Model.textures.push_back({"Water01.dds", "Water01.dds"});
        for (MaterialDesc& material : m_Model.materials)
            if (material.name == "Water")
                material.maps.push_back({"Diffuse", 0, {"Water01.dds"}});
    }

    GeomDesc& Mesh(const std::string& name, const Matrix& placement, MeshDesc mesh,
                   const std::string& material)
    {
        GeomDesc& geom = m_Model.AddGeom(name, placement);
        mesh.material = material;
        geom.meshes.push_back(std::move(mesh));
        return geom;
    }

    void Terrain()
    {
        const json& terrain = m_Layout.at("terrain");
        const double size = terrain.at("size").get<double>();
        const int cells = terrain.at("cells").get<int>();
        const double pondArea = m_PondRadius + m_Bank;
        // The wide ground sinks under the finer banks and bed of Landscape02 inside the pond's square.
        auto outer = [&](double x, double y) {
            const Vec3 local = Vec3{x, y, 0} - m_PondCentre;
            if (std::fabs(local.x) < pondArea && std::fabs(local.y) < pondArea)
                return m_WaterLevel - m_Depth - 10.0;
            return Ground(x, y);
        };
        Mesh("Landscape01", Translation({}),
             GridMesh(cells, size, outer, size / 100.0, kFvfPositionNormalTex1), "Landscape");
        const double bedSize = 2.0 * pondArea + size / cells;
        auto bed = [&](double x, double y) { return Ground(x + m_PondCentre.x, y + m_PondCentre.y); };
        Mesh("Landscape02", Translation(m_PondCentre),
             GridMesh(m_Layout.at("pond").at("bedCells").get<int>(), bedSize, bed, bedSize / 100.0,
                      kFvfPositionNormalTex1),
             "Bank");
    }

    void Water()
    {
        const double size = 2.0 * (m_PondRadius + m_Bank / 2);
        auto flat = [](double, double) { return 0.0; };
        Mesh("Water01", Translation({m_PondCentre.x, m_PondCentre.y, m_WaterLevel}),
             GridMesh(16, size, flat, 4.0, kFvfPositionNormalTex2), "Water");
    }

    void Sky()
    {
        const json& sky = m_Layout.at("sky");
        Random random(SeedOf("Mountains", m_Seed));
        Mesh("Background01", Translation(m_PondCentre),
             RingMesh(
                 sky.at("background").get<double>(), -60, [](double a) { return 220 + 40 * Sin(7 * a); }, 64),
             "Background");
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
        Mesh("Sunset01", TurnedAt(Radians(90), {-sunset, 0, -100}), QuadMesh(3000, 900), "Sunset");
        // Small quads on the upper half of a sphere, each facing its centre.
        Random stars(SeedOf("Stars01", m_Seed));
        const double radius = sky.at("stars").get<double>();
        MeshDesc field;
        for (int i = 0; i < sky.at("starCount").get<int>(); ++i) {
            const double angle = stars.Range(0, 2 * kPi);
            const double elevation = stars.Range(0.15, 1.45);
            const Vec3 at{radius * Cos(elevation) * Cos(angle), radius * Cos(elevation) * Sin(angle),
                          radius * Sin(elevation)};
            const double s = stars.Range(4, 10);
            MeshDesc star = BoxMesh({s, s, s}, {});
            AppendMesh(field, star, at);
        }
        Mesh("Stars01", Translation(m_PondCentre), std::move(field), "Stars");
    }

    MeshDesc Tree(Random& random)
    {
        const double height = random.Range(220, 380);
        const double radius = random.Range(8, 14);
        MeshDesc tree = CylinderMesh(radius, radius * 0.6, height * 0.45, 8, {});
        AppendMesh(tree, CylinderMesh(radius * 6, 0, height * 0.7, 10, {}), {0, 0, height * 0.3});
        return tree;
    }

    void Plants()
    {
        const json& trees = m_Layout.at("trees");
        for (int object = 1; object <= 2; ++object) {
            const std::string name = Numbered("Trees%02d", object);
            Random random(SeedOf(name, m_Seed));
            MeshDesc forest;
            for (int i = 0; i < trees.at("perObject").get<int>(); ++i) {
                const double angle =
                    2 * kPi * (i + 0.5 * object + random.Range(-0.3, 0.3)) / trees.at("perObject").get<int>();
                const double distance =
                    random.Range(trees.at("inner").get<double>(), trees.at("outer").get<double>());
                const double x = m_PondCentre.x + distance * Cos(angle),
                             y = m_PondCentre.y + distance * Sin(angle);
                const Vec3 base = OnGround(x, y, -4);
                AppendMesh(forest, Tree(random), base);
                m_TreeSpots.push_back(base);
            }
            Mesh(name, Translation({}), std::move(forest), "Trees");
        }
        int index = 1;
        for (const json& spot : m_Layout.at("mushrooms")) {
            const Vec3 base = OnGround(spot.at(0).get<double>(), spot.at(1).get<double>(), 0);
            MeshDesc mushroom = CylinderMesh(2.5, 2, 9, 8, {});
            AppendMesh(mushroom, CylinderMesh(9, 0, 6, 12, {}), {0, 0, 8});
            Mesh(Numbered("Mushroom%02d", index++), Translation(base), std::move(mushroom), "Mushroom");
        }
        const json& broken = m_Layout.at("brokenTree");
        Mesh("BrokenTree01",
             TurnedAt(0.4, OnGround(broken.at(0).get<double>(), broken.at(1).get<double>(), -2)),
             CylinderMesh(18, 14, 90, 10, {}), "Wood");
        const json& bush = m_Layout.at("bush");
        MeshDesc bushMesh = CrossedQuadsMesh(60, 40, kFvfPositionNormalTex1);
        AppendMesh(bushMesh, CrossedQuadsMesh(45, 50, kFvfPositionNormalTex1), {10, 8, 0});
        Mesh("Bush01", Translation(OnGround(bush.at(0).get<double>(), bush.at(1).get<double>(), 0)),
             std::move(bushMesh), "Bush");
        index = 1;
        for (const json& spot : m_Layout.at("branches")) {
            MeshDesc branch = CrossedQuadsMesh(70, 30, kFvfPositionNormalTex2);
            Mesh(Numbered("Branch%02d", index++), Translation(ToVec3(spot)), std::move(branch), "Branch");
        }
        Grass();
    }

    void Grass()
    {
        const json& grass = m_Layout.at("grass");
        const double size = grass.at("size").get<double>();
        auto above = [&](double x, double y) {
            return std::fmax(Ground(x + m_PondCentre.x, y + m_PondCentre.y), m_WaterLevel - 2.0) + 0.5;
        };
        Mesh("Grass_Surface01", Translation(m_PondCentre),
             GridMesh(grass.at("cells").get<int>(), size, above, size / 50.0, kFvfPositionNormalTex1),
             "Grass");
        Random random(SeedOf("Grass_Sample", m_Seed));
        for (int i = 1; i <= grass.at("samples").get<int>(); ++i) {
            const double height = 6 + 2 * i;
            Mesh(Numbered("Grass_Sample%02d", i), Translation({0, 0, -1000}),
                 CrossedQuadsMesh(random.Range(4, 9), height, kFvfPositionNormalTex1), "Grass");
        }
    }

    void Homes()
    {
        const json& stump = m_Layout.at("homeStump");
        const double radius = stump.at("radius").get<double>();
        const double height = stump.at("height").get<double>();
        const double doorHeight = stump.at("doorHeight").get<double>();
        MeshDesc wood;
        int home = 1;
        for (const json& homeLayout : m_Layout.at("homes")) {
            const Vec3 base = OnGround(homeLayout.at("position").at(0).get<double>(),
                                       homeLayout.at("position").at(1).get<double>(), -3);
            const double facing = Radians(homeLayout.at("facing").get<double>());
            const Vec3 out{Cos(facing), Sin(facing), 0};
            AppendMesh(wood, CylinderMesh(radius, radius * 0.85, height, 12, {}), base);
            const Vec3 door = base + out * (radius + 0.5) + Vec3{0, 0, doorHeight};
            m_Homes.push_back(door);
            DoorWithKnob(home, door, facing);
            // The dark inside of the hollow stump, seen through its open top; characters
            // flying in at the door fade into the home's fog near it.
            const double inside = radius / 2, depth = (height - 2) / 2;
            Mesh(Numbered("Shadow_box%02d", home), Translation(base),
                 BoxMesh({inside, inside, depth}, {0, 0, depth}), "ShadowBox");
            Mesh(Numbered("Camera_obstacle%02d", home), Translation(base),
                 BoxMesh({radius, radius, height / 2}, {0, 0, height / 2}), "Obstacle");
            HomePaths(home, door, facing);
            ++home;
        }
        Mesh("Wood01", Translation({}), std::move(wood), "Wood");
    }

    // The door turns open about its hinge in one second and closes in the next.
    void DoorWithKnob(int home, Vec3 door, double facing)
    {
        const std::string name = Numbered("Door%02d", home);
        GeomDesc& geom = Mesh(name, TurnedAt(facing, door), BoxMesh({1, 5, 7}, {0, 5, 7}), "Door");
        geom.object.keys.clear();
        const double openings[] = {0, 0.5, 1.2, 1.6, 1.2, 0.5, 0};
        for (int i = 0; i < 7; ++i)
            geom.object.keys.push_back({FrameTime(i * 10), TurnedAt(facing + openings[i], door)});
        GeomDesc& knob = m_Model.AddGeom(name + "_knob", Translation({1.5, 8.5, 7}), name);
        knob.meshes.push_back(BoxMesh({0.6, 0.6, 0.6}, {}));
        knob.meshes.back().material = "Wood";
    }

    void HomePaths(int home, Vec3 door, double facing)
    {
        int index = 1;
        for (const json& path : m_Layout.at("homePaths")) {
            // Offsets are given in the door's frame: x outwards from the stump.
            const Matrix frame = TurnedAt(facing + kPi, {0, 0, 0});
            auto local = [&](const json& offset) {
                const Vec3 o = ToVec3(offset);
                return door + Transform(frame, {-o.x, -o.y, o.z});
            };
            AddRide(Numbered("Dummy_home%02d_%02d", home, index++),
                    {local(path.at("out")), local(path.at("bend")),
                     door + Transform(TurnedAt(facing, {}), {3, 0, 0})});
        }
    }

    void AddRide(const std::string& name, const std::vector<Vec3>& points)
    {
        std::string fault;
        std::vector<Key> keys = RideKeys(points, m_Ride, fault);
        if (!fault.empty()) {
            m_Faults.push_back(name + ": " + fault);
            return;
        }
        m_Model.AddGeom(name, keys.front().matrix).object.keys = std::move(keys);
    }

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
            const double angle = 2 * kPi * (i + random.Range(-0.3, 0.3)) / count;
            const double distance = random.Range(statics.at("innerRadius").get<double>(),
                                                 statics.at("outerRadius").get<double>());
            const Vec3 at =
                OnGround(m_PondCentre.x + distance * Cos(angle), m_PondCentre.y + distance * Sin(angle),
                         random.Range(statics.at("height").at(0).get<double>(),
                                      statics.at("height").at(1).get<double>()));
            m_Model.AddGeom(Numbered("Dummy_glimm_stat%02d", i), Heading(m_PondCentre - at, at));
        }
        index = 1;
        for (const json& bugs : m_Layout.at("bugs")) {
            const std::string name = index == 1 ? "Dummy_Bugs" : Numbered("Dummy_Bugs%02d", index - 1);
            const Vec3 spot = ToVec3(bugs) + m_PondCentre;
            m_Model.AddGeom(name, Translation({spot.x, spot.y,
                                               std::fmax(Ground(spot.x, spot.y), m_WaterLevel) + spot.z}));
            ++index;
        }
        const json& area = m_Layout.at("butterflyArea");
        const Vec3 centre = ToVec3(area.at("centre")) + m_PondCentre;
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

    Matrix Projection() const
    {
        const json& camera = m_Layout.at("camera");
        const double fov = Radians(camera.at("fov").get<double>());
        const double yScale = Cos(fov / 2) / Sin(fov / 2);
        const double xScale = yScale / camera.at("aspect").get<double>();
        const double zn = camera.at("near").get<double>(), zf = camera.at("far").get<double>();
        return {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    }

    void AddCamera(const std::string& name, const Matrix& placement)
    {
        CameraDesc& camera = m_Model.cameras.emplace_back();
        camera.object.name = name;
        camera.object.keys.push_back({0, placement});
        camera.projection = Projection();
    }

    void Cameras()
    {
        const double spread = Radians(m_Layout.at("cameraSpread").get<double>());
        int group = 1;
        for (const json& groupLayout : m_Layout.at("cameraGroups")) {
            const int count = groupLayout.at("count").get<int>();
            const Vec3 target = ToVec3(groupLayout.at("target"));
            for (int i = 1; i <= count; ++i) {
                const double angle =
                    Radians(groupLayout.at("angle").get<double>()) + spread * (i - 1 - (count - 1) / 2.0);
                const double distance = groupLayout.at("distance").get<double>();
                const Vec3 eye =
                    OnGround(m_PondCentre.x + distance * Cos(angle), m_PondCentre.y + distance * Sin(angle),
                             groupLayout.at("height").get<double>());
                const Vec3 raised{eye.x, eye.y,
                                  std::fmax(eye.z, m_WaterLevel + groupLayout.at("height").get<double>())};
                AddCamera(Numbered("Camera%02d_%02d", group, i), LookAt(raised, target));
            }
            ++group;
        }
        // The track camera circles the pond once.
        const json& track = m_Layout.at("cameraTrack");
        const int keys = track.at("keys").get<int>();
        const double radius = track.at("radius").get<double>();
        const int frames = track.at("seconds").get<int>() * kFramesPerSecond;
        AddCamera("Camera_track01", {});
        CameraDesc& camera = m_Model.cameras.back();
        camera.object.keys.clear();
        for (int k = 0; k < keys; ++k) {
            const double angle = 2 * kPi * k / (keys - 1);
            const Vec3 eye = m_PondCentre +
                             Vec3{radius * Cos(angle), radius * Sin(angle), track.at("height").get<double>()};
            camera.object.keys.push_back(
                {FrameTime(frames * k / (keys - 1) / 15 * 15), LookAt(eye, m_PondCentre)});
        }
        // Trees block the tour's flights too.
        for (size_t i = 0; i < m_TreeSpots.size(); i += 4)
            Mesh(Numbered("Camera_obstacle%02d", int(m_Homes.size() + 1 + i / 4)),
                 Translation(m_TreeSpots[i]), BoxMesh({14, 14, 60}, {0, 0, 60}), "Obstacle");
    }

    void Lights()
    {
        const json& moon = m_Layout.at("moon");
        LightDesc& moonlight = m_Model.lights.emplace_back();
        moonlight.object.name = "Moonlight01";
        const Vec3 direction = Normalize(ToVec3(moon.at("direction")));
        const Vec3 x = Normalize(Cross({0, 0, 1}, direction));
        moonlight.object.keys.push_back(
            {0, FromAxes(x, Cross(direction, x), direction, m_PondCentre + direction * -1000.0)});
        moonlight.type = "DIRECTIONAL";
        moonlight.diffuse = ToColor(moon.at("colour"));
        const json& warm = m_Layout.at("homeLight");
        for (size_t i = 0; i < m_Homes.size(); ++i) {
            LightDesc& light = m_Model.lights.emplace_back();
            light.object.name = Numbered("Light_home%02d", int(i + 1));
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
    uint64_t m_Seed;
    ValueNoise m_Noise;
    RideOptions m_Ride;
    Vec3 m_PondCentre;
    double m_PondRadius = 0, m_Bank = 0, m_Depth = 0, m_WaterLevel = 0;
    std::vector<Vec3> m_Homes;
    std::vector<Vec3> m_TreeSpots;
    SceneModel m_Model;
};

} // namespace

SceneModel BuildMainScene(const json& layout, std::vector<std::string>& faults)
{
    return MainSceneBuilder(layout, faults).Build();
}

} // namespace SceneGen
