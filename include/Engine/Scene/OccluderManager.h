// The scene's occluders and the occlusion volumes of the current frame.
//
// An occluder is an invisible flat quad (a geometry object named with "Occluder"). Every
// frame each occluder at least partly inside the view becomes a volume: the region behind
// the quad as seen from the camera, bounded by the quad's plane and four planes through
// the camera and the quad's edges. A point is occluded when its value a x + b y + c z + d
// is 0 or less for all five planes. Meshes skip drawing when their box lies wholly in one.
#pragma once

#include "Engine/Graphics/FrustumPlanes.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <vector>

class Camera;
class GeomObject;

class OccluderManager {
public:
    struct Occluder {
        // Occluder: the quad in the object's space; volume: in world space.
        std::array<D3DXVECTOR3, 4> corners{};
        GeomObject* object = nullptr;
        // Volume: the quad plane, then the four side planes; zero for an occluder.
        std::array<D3DXPLANE, 5> planes{};
    };
    using VolumeList = std::vector<Occluder>;

    // The quad from the bounds of the object's first mesh; switches the manager on.
    void AddOccluder(GeomObject* object);
    // Takes every occluder record of the object out (an occluder being deleted).
    void RemoveOccluder(const GeomObject* object);
    // Rebuilds the volumes for the camera against the applied frustum planes; nothing
    // while switched off.
    void Update(Camera* camera);
    void Enable() { m_bEnabled = true; }
    // Also empties the volumes, so meshes are not occluded while the manager is off.
    void Disable();
    bool IsEnabled() const { return m_bEnabled; }
    bool IsActive() const { return m_bEnabled && m_pCamera != nullptr; }
    Camera* GetCamera() const { return m_pCamera; }

    const std::vector<Occluder>& GetOccluders() const { return m_Occluders; }
    VolumeList::const_iterator begin() const { return m_Volumes.begin(); }
    VolumeList::const_iterator end() const { return m_Volumes.end(); }
    const VolumeList& GetVolumes() const { return m_Volumes; }
    void ClearVolumes() { m_Volumes.clear(); }
    void AddVolume(const Occluder& volume) { m_Volumes.push_back(volume); }

    // Whether the points lie wholly on the non-positive side of all five planes of one
    // volume (a point on a plane counts as behind it).
    bool IsOccluded(const D3DXVECTOR3* points, size_t count) const;

private:
    bool BuildVolume(const Occluder& occluder, Occluder& volume) const;

    std::vector<Occluder> m_Occluders;
    VolumeList m_Volumes;
    bool m_bEnabled = false;
    const FrustumPlaneSet* m_pFrustumPlanes = nullptr;
    D3DXVECTOR3 m_CameraPosition{0.0f, 0.0f, 0.0f};
    Camera* m_pCamera = nullptr;
};
