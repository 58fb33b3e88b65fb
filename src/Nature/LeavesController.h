// Every Leaves of the scene: turns named scene objects into Leaves, keeps the fog the
// leaf shaders read, assembles those shaders once per fog family and hands them to every
// Leaves, and draws the Leaves far to near after the scene.
#pragma once

#include "Engine/Utils/ComReference.h"
#include "Nature/FogRecord.h"
#include "Platform/D3D9.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class GeomObject;
class Leaves;
class Object;
class Scene;
class TuningControl;

class LeavesController {
public:
    // The scene application's route.
    explicit LeavesController(Scene* scene);
    // The self-contained route: the list file read at once, then, with a tuning tree, the
    // tuning of every listed object registered with its defaults.
    LeavesController(Scene* scene, TuningControl* tuning, const std::string& prefix,
                     const std::string& listFileName);
    // Deletes every Leaves, the objects they took out of the scene, and the shaders. The
    // controller goes before its scene.
    ~LeavesController();
    LeavesController(const LeavesController&) = delete;
    LeavesController& operator=(const LeavesController&) = delete;

    // Null (logged) for a name the scene does not hold or an object without meshes. The
    // object leaves the scene's name map and render queue but stays in its tree.
    Leaves* AddLeaves(const std::string& objectName);
    // The first Leaves of exactly that name, else null.
    Leaves* FindLeaves(const std::string& objectName) const;

    // Copies the fog and gives every Leaves the shaders of its family, assembling a
    // family's shaders the first time one needs them.
    void SetFog(const TFogRecord& fog);
    const TFogRecord& GetFog() const { return m_Fog; }
    void Render();
    void UpdateSortKeys();
    // Ascending keys: the farthest first.
    void Sort();

    int GetLeavesCount() const { return static_cast<int>(m_Leaves.size()); }
    // Null at or beyond the count.
    Leaves* GetLeaves(int index) const;

    void SetWaveFrequency(float frequency);
    // Also kept for Leaves added later; the lighting flag requests a refresh of each.
    void SetLighting(bool lighting);
    void SetUseEffect(bool use);

    // --- the self-contained route ----------------------------------------------------------
    // Sections of "[name]" headers, each line below a pattern matched against whole object
    // names; every matched object becomes a Leaves.
    void LoadList(const std::string& fileName);
    void RegisterTuning(const std::string& section, const std::string& objectName);
    void RegisterAllTuning();

    struct Section {
        std::string name;
        std::vector<GeomObject*> objects;
    };
    const std::vector<Section>& GetSections() const { return m_Sections; }

    // The shader files of a fog mode and lighting flag.
    static const char* GetVertexShaderFileName(int fogMode, bool lighting);
    static const char* GetProjectionShadowsVertexShaderFileName(int fogMode);
    // Assembles a shader file of the main storage and makes the leaf declaration for it;
    // false (logged in the plain or the projected-shadow words) when either fails, and
    // false without a message on a device below vertex shader 1.1.
    static bool CreateShader(const char* fileName, bool projectionShadows,
                             ComReference<IDirect3DVertexShader9>& shader,
                             ComReference<IDirect3DVertexDeclaration9>& declaration);

private:
    enum FogFamily { kLinear, kExp, kExp2, kFamilyCount };
    struct ShaderPair {
        ComReference<IDirect3DVertexDeclaration9> declaration;
        ComReference<IDirect3DVertexShader9> shader;
    };
    struct FamilyShaders {
        ShaderPair plain;
        ShaderPair projectionShadows;
    };

    static FogFamily FamilyOf(int fogMode);
    void GiveShaders(Leaves& leaves);
    void AddSection(Section& section);

    TuningControl* m_pTuning = nullptr;
    std::string m_Prefix;
    Scene* m_pScene;
    TFogRecord m_Fog{};
    std::vector<std::unique_ptr<Leaves>> m_Leaves;
    std::array<FamilyShaders, kFamilyCount> m_Shaders;
    std::vector<Section> m_Sections;
    bool m_bLighting = true;
    bool m_bUseEffect = false;
    // Out of the scene's map once added, so the scene no longer deletes them.
    std::vector<std::unique_ptr<GeomObject>> m_TakenObjects;
};
