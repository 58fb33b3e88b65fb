// The 3-D placement of sound objects, their stepping, and the operations over every
// sound.
#include "Engine/Sound/SoundObject.h"

#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32/ErrorNames.h"

#include <algorithm>

namespace {

// The smallest minimum distance a sound is given.
constexpr float kSmallestMinDistance = 1.1920929e-7f;

// Scene axes have y and z exchanged against DirectSound's, both ways.
D3DVECTOR Exchanged(const D3DXVECTOR3& vector)
{
    return {vector.x, vector.z, vector.y};
}

D3DXVECTOR3 Exchanged(const D3DVECTOR& vector)
{
    return {vector.x, vector.z, vector.y};
}

} // namespace

// Without a 3-D buffer the call does nothing. The y and z arguments are swapped by hand because
// SetPosition takes three floats, not a vector.
void SoundObject::Set3DPosition(const D3DXVECTOR3& position)
{
    if (m_p3DBuffer != nullptr)
        m_p3DBuffer->SetPosition(position.x, position.z, position.y, DS3D_IMMEDIATE);
}

void SoundObject::SetPosition(const D3DXVECTOR3& position)
{
    // The position is stored even when there is no 3-D buffer, so that UpdatePosition can send it
    // later.
    m_position = position;
    Set3DPosition(position);
}

// Asks the buffer and not m_position, so a sound without a 3-D buffer reports the origin even
// after SetPosition.
D3DXVECTOR3 SoundObject::GetPosition()
{
    D3DVECTOR position{};
    if (m_p3DBuffer == nullptr || FAILED(m_p3DBuffer->GetPosition(&position)))
        return {0.0f, 0.0f, 0.0f};
    return Exchanged(position);
}

// The velocity goes straight to the buffer and is not kept in m_params or any other member here.
HRESULT SoundObject::SetVelocity(const D3DXVECTOR3& velocity)
{
    if (m_p3DBuffer == nullptr)
        return E_FAIL;
    return m_p3DBuffer->SetVelocity(velocity.x, velocity.z, velocity.y, DS3D_IMMEDIATE);
}

D3DXVECTOR3 SoundObject::GetVelocity()
{
    D3DVECTOR velocity{};
    if (m_p3DBuffer == nullptr || FAILED(m_p3DBuffer->GetVelocity(&velocity)))
        return {0.0f, 0.0f, 0.0f};
    return Exchanged(velocity);
}

void SoundObject::SetConeAngles(DWORD insideDegrees, DWORD outsideDegrees)
{
    if (m_p3DBuffer != nullptr)
        m_p3DBuffer->SetConeAngles(insideDegrees, outsideDegrees, DS3D_IMMEDIATE);
}

// Writes the whole of m_params in one call. The callers must have checked m_p3DBuffer first. A
// failureFormat needs two %s fields, for the sound's name and the error text; null keeps a failure
// out of the log.
HRESULT SoundObject::ApplyParameters(const char* failureFormat)
{
    const HRESULT hr = m_p3DBuffer->SetAllParameters(&m_params, DS3D_IMMEDIATE);
    if (FAILED(hr) && failureFormat != nullptr)
        LogPrintf(failureFormat, m_name.c_str(), DXGetErrorStringA(hr));
    return hr;
}

HRESULT SoundObject::SetObjectProperties(float minDistance, float maxDistance)
{
    if (m_p3DBuffer == nullptr)
        return E_FAIL;
    // SetAllParameters also overwrites position and velocity, while SetPosition and SetVelocity
    // change only the buffer. Reading both back first keeps a change of distances from moving the
    // sound to an older place.
    m_p3DBuffer->GetPosition(&m_params.vPosition);
    m_p3DBuffer->GetVelocity(&m_params.vVelocity);
    // A minimum of 0 or below is raised to the smallest allowed value, while the maximum is taken
    // as given.
    m_minDistance = std::max(minDistance, kSmallestMinDistance);
    m_maxDistance = maxDistance;
    m_params.flMinDistance = m_minDistance;
    m_params.flMaxDistance = m_maxDistance;
    return ApplyParameters("  SoundObject::SetObjectProperties error: SetAllParameters for %s returned %s\n");
}

HRESULT SoundObject::SetObjectProperties(const D3DXVECTOR3& position, const D3DXVECTOR3& velocity,
                                         float minDistance, float maxDistance)
{
    // Stored before the buffer check, so the position is kept even when E_FAIL is returned.
    m_position = position;
    if (m_p3DBuffer == nullptr)
        return E_FAIL;
    m_params.vPosition = Exchanged(position);
    m_params.vVelocity = Exchanged(velocity);
    m_minDistance = std::max(minDistance, kSmallestMinDistance);
    m_maxDistance = maxDistance;
    m_params.flMinDistance = m_minDistance;
    m_params.flMaxDistance = m_maxDistance;
    return ApplyParameters("  SoundObject::SetObjectProperties error: SetAllParameters for %s returned %s\n");
}

// Takes only the two distances out of the caller's structure; its position, velocity and cone
// fields are ignored.
void SoundObject::SetObjectProperties(const DS3DBUFFER& parameters)
{
    if (m_p3DBuffer == nullptr)
        return;
    m_params.flMinDistance = std::max(parameters.flMinDistance, kSmallestMinDistance);
    m_params.flMaxDistance = parameters.flMaxDistance;
    ApplyParameters(nullptr);
}

void SoundObject::GetObjectProperties(DS3DBUFFER& parameters)
{
    if (m_p3DBuffer != nullptr) {
        // DirectSound checks dwSize to recognise the structure, so it must be set before the call.
        // Without a 3-D buffer the caller's structure stays untouched.
        parameters.dwSize = sizeof(DS3DBUFFER);
        m_p3DBuffer->GetAllParameters(&parameters);
    }
}

void SoundObject::GetMinMaxDistance(float& minDistance, float& maxDistance) const
{
    minDistance = m_minDistance;
    maxDistance = m_maxDistance;
}

// Null is ignored, so this call cannot detach a sound. The immediate Update moves the sound to the
// object at once.
void SoundObject::AttachToObject(Object* object)
{
    if (object == nullptr)
        return;
    m_pAttachedObject = object;
    Update();
}

// Unlike Update, this leaves the play count alone and sends m_position even when no object is
// attached.
HRESULT SoundObject::UpdatePosition()
{
    if (m_pAttachedObject != nullptr) {
        const float* world = m_pAttachedObject->GetPosition();
        m_position = {world[0], world[1], world[2]};
    }
    if (m_p3DBuffer == nullptr)
        return E_FAIL;
    return m_p3DBuffer->SetPosition(m_position.x, m_position.z, m_position.y, DS3D_IMMEDIATE);
}

void SoundObject::Update()
{
    if (m_pAttachedObject != nullptr) {
        const float* world = m_pAttachedObject->GetPosition();
        m_position = {world[0], world[1], world[2]};
        Set3DPosition(m_position);
    }
    // m_playsRemaining includes the play that has just ended: 3 falls to 2 and PlayTimes(2)
    // follows, while 1 falls to 0 and nothing restarts.
    if (m_playsRemaining <= 0 || IsPlaying())
        return;
    --m_playsRemaining;
    if (m_playsRemaining > 0)
        PlayTimes(m_playsRemaining);
}

void SoundObject::UpdateAll()
{
    for (SoundObject* sound : GetSoundList())
        sound->Update();
}

void SoundObject::ToggleMuteAll()
{
    for (SoundObject* sound : GetSoundList())
        sound->ToggleMute();
}

// Moves the sounds without advancing their repeats. A failure from one sound is ignored, and the
// loop goes on.
void SoundObject::UpdateAllPositions()
{
    for (SoundObject* sound : GetSoundList())
        sound->UpdatePosition();
}

// Returns the first match in list order, so further sounds on the same object are not reported.
SoundObject* SoundObject::FindByObject(const Object* object)
{
    const auto& list = GetSoundList();
    const auto found = std::find_if(list.begin(), list.end(), [object](const SoundObject* s) {
        return s->GetAttachedObject() == object;
    });
    return found != list.end() ? *found : nullptr;
}
