/*
 * Gives the shell its product names and binds the ambient colours of scene objects to tuning
 * values. Two passes choose the objects, one by their first material and one by a name list, and
 * both hand them to the same handler set-up with their own three value names. The handlers keep
 * bare object pointers, so an object must outlive every change of its values.
 */
#include "App/GlimmWyldraApp.h"

#include "App/ObjectNameLists.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/System/ColorChannels.h"

namespace {

constexpr const char* kProductName = "Glimm Wyldra";
constexpr const char* kShortName = "glimmwyldra";
constexpr const char* kVersion = "1.1";

constexpr const char* kCustomAmbientList = "custom_ambient_objects.txt";

// Whether the material of the object's first mesh asks for the object's own ambient colour.
bool FirstMaterialWantsAmbient(const GeomObject& object)
{
    if (object.GetMeshCount() == 0)
        return false;
    const Material* material = object.GetMesh(0)->GetMaterial();
    return material != nullptr && material->GetEffect().IsLighting();
}

} // namespace

CGlimmWyldraApp::CGlimmWyldraApp(const char* commandLine) : CScreensaverApp(commandLine)
{
    // Set last, so the shell's constructor sees its own defaults.
    m_strName = kProductName;
    // Built from m_strName, so that must be assigned first; the result is "Glimm Wyldra 3D
    // Screensaver".
    m_strScreensaverName = m_strName + " 3D Screensaver";
    m_strWallpaperName = m_strName + " 3D Animated Wallpaper";
    m_strId = kShortName;
    m_strVersion = kVersion;
}

void CGlimmWyldraApp::AddAmbientHandler(GeomObject* object, const char* const (&names)[3])
{
    // Called at once with the current values, and again on every change.
    m_Tuning.AddHandler3(names[0], names[1], names[2], [object](float red, float green, float blue) {
        object->SetAmbient(OpaqueColor(red, green, blue));
    });
}

void CGlimmWyldraApp::InitAmbient()
{
    if (m_pMainScene == nullptr)
        return;
    m_pMainScene->ForEachObject(".*", [this](Object* object) {
        // The pattern matches cameras and other objects too, so the type is checked before the
        // cast.
        if (object == nullptr || object->GetType() != Object::kTypeGeomObject)
            return;
        auto* geometry = static_cast<GeomObject*>(object);
        if (!FirstMaterialWantsAmbient(*geometry))
            return;
        // Must come before the handler is added: that sets the colour at once, and clearing
        // afterwards would wipe it.
        geometry->ClearAmbient();
        AddAmbientHandler(geometry, kMaterialAmbientNames);
    });
}

void CGlimmWyldraApp::InitCustomAmbientObjects(const std::vector<Scene*>& scenes)
{
    // A listed object that InitAmbient also chose carries both handlers; the one called last
    // decides its colour.
    for (const Scene* scene : scenes)
        for (GeomObject* object : FindObjectsByNameList(kCustomAmbientList, *scene))
            AddAmbientHandler(object, kListedAmbientNames);
}

int32_t CGlimmWyldraApp::IntSetting(const char* name)
{
    return m_Settings.Has(name, NodeValue::KIND_INT) ? m_Settings.Get(name).GetInt() : 0;
}
