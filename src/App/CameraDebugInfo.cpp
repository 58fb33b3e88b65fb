// The tour on the debug overlay: its state, every camera's start, track and flights.
#include "App/CameraControl.h"

#include "App/CameraTrack.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Camera.h"

namespace {

const D3DXCOLOR kStartColor(1.0f, 1.0f, 1.0f, 1.0f);
const D3DXCOLOR kStrandedColor(1.0f, 0.0f, 0.0f, 1.0f); // a camera without successors
const D3DXCOLOR kTrackColor(1.0f, 0.3f, 0.3f, 1.0f);
const D3DXCOLOR kFlightColor(0.3f, 0.3f, 1.0f, 1.0f);
// One circle across each axis, so that together they outline a sphere of the tunnel radius from
// any viewing angle.
const D3DXVECTOR3 kCircleNormals[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// The start circles, the track and the flights to the successors; whether it has any.
bool DrawRecord(CDebugInfo& debug, const CameraRecord& record, float tunnelRadius)
{
    const Camera& camera = *record.camera;
    const bool stranded = record.successors.GetItems().empty();
    // The first key is where flights to this camera arrive; AddSuccessors tests its tunnels up to
    // this point.
    const D3DXVECTOR3 start = CameraTrack::KeyPosition(camera, 0);
    for (const D3DXVECTOR3& normal : kCircleNormals)
        debug.DrawCircle(tunnelRadius, start, normal, stranded ? kStrandedColor : kStartColor);
    // Each step joins a key to the one before it, so a track with a single key draws no line.
    for (int key = 1; key < camera.GetAnimationKeyCount(); ++key)
        debug.DrawLine(CameraTrack::KeyPosition(camera, key - 1), CameraTrack::KeyPosition(camera, key),
                       kTrackColor);
    const D3DXVECTOR3 end = CameraTrack::KeyPosition(camera, CameraTrack::LastKeyIndex(camera));
    // These lines run along the middle of the tunnels that were found free, from this ride's last
    // key to the successor's first.
    for (const CameraRecord* successor : record.successors.GetItems())
        debug.DrawLine(end, CameraTrack::KeyPosition(*successor->camera, 0), kFlightColor);
    return !stranded;
}

} // namespace

void CameraControl::DrawDebugInfo()
{
    CDebugInfo& debug = *CDebugInfo::GetInstance();
    const Camera* current = GetCurrentCamera();
    debug.AddMessage("camera: %s", current != nullptr ? current->GetName().c_str() : "");
    // 0 is the wait at the start, 1 the ride, 2 the wait at the end and 3 the move.
    debug.AddMessage("camera phase: %u", static_cast<unsigned>(m_nPhase));
    // Counts up from 0 during a move, but down to 0 during the wait at the end.
    debug.AddMessage("camera timer: %.02f", static_cast<double>(GetPhaseTime()));
    unsigned stranded = 0;
    for (const CameraRecord& record : m_Cameras)
        stranded += DrawRecord(debug, record, m_fTunnelRadius) ? 0u : 1u;
    // Free cameras need successors too: without one, ChooseNextCamera falls back to a random
    // regular camera, whose flight was not found free.
    for (const CameraRecord& record : m_FreeCameras.GetItems())
        stranded += DrawRecord(debug, record, m_fTunnelRadius) ? 0u : 1u;
    if (stranded > 0)
        debug.AddMessage("Num bad cameras: %u", stranded);
}
