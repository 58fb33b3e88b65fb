// The 3-D interface of a secondary buffer.
#include "Platform/Sound/SoundBuffer.h"
#include "Platform/Sound/SoundFormats.h"

namespace Platform {

// Applies one setter's edit to a copy of the 3-D parameters, checks the whole copy and only then
// stores it, so a refused value leaves both the current and the pending set as they were. `change`
// can run twice, on the copy and on the pending set, so it must do the same thing each time and
// nothing besides setting fields.
template <typename Change> HRESULT SoundBuffer::Change3D(DWORD apply, Change change)
{
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    // Held from the copy to the store, so that two setters on different threads cannot lose each
    // other's field.
    auto lock = m_mixer->LockCaughtUp();
    // A deferred edit builds on the pending set if there is one, so edits add up: a deferred
    // position followed by a deferred velocity leaves both pending. The first one starts from the
    // current parameters.
    DS3DBUFFER changed = apply == DS3D_DEFERRED && m_voice.hasDeferred ? m_voice.deferred : m_voice.params;
    change(changed);
    if (!IsValid3DBuffer(changed))
        return DSERR_INVALIDPARAM;
    if (apply == DS3D_DEFERRED) {
        m_voice.deferred = changed;
        m_voice.hasDeferred = true;
        return DS_OK;
    }
    m_voice.params = changed;
    // With a current x of 1 and a pending x of 5, an immediate minimum distance of 2 reaches both
    // sets, while each keeps its own x. The pending set needs no second check: IsValid3DBuffer
    // judges each field by itself, and the edited fields have just passed.
    if (m_voice.hasDeferred)
        change(m_voice.deferred); // a commit must not undo what was set at once
    return DS_OK;
}

namespace {

// Calls `read` only after the null check. It takes no lock itself; callers take the mixer's lock
// first, because the lambdas they pass read m_voice.
template <typename T, typename Read> HRESULT ReadOut(T* target, Read read)
{
    if (target == nullptr)
        return DSERR_INVALIDPARAM;
    *target = read();
    return DS_OK;
}

} // namespace

HRESULT SoundBuffer::GetAllParameters(LPDS3DBUFFER pDs3dBuffer)
{
    return RunHooked(SoundCall::Buffer3DGetAllParameters, this, [&]() -> HRESULT {
        // The whole record is written below, so the caller's dwSize must show that there is room
        // for it.
        if (pDs3dBuffer == nullptr || pDs3dBuffer->dwSize != sizeof(DS3DBUFFER))
            return DSERR_INVALIDPARAM;
        auto lock = m_mixer->LockCaughtUp();
        *pDs3dBuffer = m_voice.params;
        return DS_OK;
    });
}

HRESULT SoundBuffer::GetConeAngles(LPDWORD pdwInsideConeAngle, LPDWORD pdwOutsideConeAngle)
{
    // Both pointers are checked before either is written, so a refused call changes neither
    // target.
    if (pdwInsideConeAngle == nullptr || pdwOutsideConeAngle == nullptr)
        return DSERR_INVALIDPARAM;
    auto lock = m_mixer->LockCaughtUp();
    *pdwInsideConeAngle = m_voice.params.dwInsideConeAngle;
    *pdwOutsideConeAngle = m_voice.params.dwOutsideConeAngle;
    return DS_OK;
}

HRESULT SoundBuffer::GetConeOrientation(D3DVECTOR* pvOrientation)
{
    auto lock = m_mixer->LockCaughtUp();
    return ReadOut(pvOrientation, [&] { return m_voice.params.vConeOrientation; });
}

HRESULT SoundBuffer::GetConeOutsideVolume(LPLONG plConeOutsideVolume)
{
    auto lock = m_mixer->LockCaughtUp();
    return ReadOut(plConeOutsideVolume, [&] { return m_voice.params.lConeOutsideVolume; });
}

HRESULT SoundBuffer::GetMaxDistance(D3DVALUE* pflMaxDistance)
{
    auto lock = m_mixer->LockCaughtUp();
    return ReadOut(pflMaxDistance, [&] { return m_voice.params.flMaxDistance; });
}

HRESULT SoundBuffer::GetMinDistance(D3DVALUE* pflMinDistance)
{
    auto lock = m_mixer->LockCaughtUp();
    return ReadOut(pflMinDistance, [&] { return m_voice.params.flMinDistance; });
}

HRESULT SoundBuffer::GetMode(LPDWORD pdwMode)
{
    auto lock = m_mixer->LockCaughtUp();
    return ReadOut(pdwMode, [&] { return m_voice.params.dwMode; });
}

HRESULT SoundBuffer::GetPosition(D3DVECTOR* pvPosition)
{
    return RunHooked(SoundCall::Buffer3DGetPosition, this, [&]() -> HRESULT {
        auto lock = m_mixer->LockCaughtUp();
        return ReadOut(pvPosition, [&] { return m_voice.params.vPosition; });
    });
}

HRESULT SoundBuffer::GetVelocity(D3DVECTOR* pvVelocity)
{
    return RunHooked(SoundCall::Buffer3DGetVelocity, this, [&]() -> HRESULT {
        auto lock = m_mixer->LockCaughtUp();
        return ReadOut(pvVelocity, [&] { return m_voice.params.vVelocity; });
    });
}

HRESULT SoundBuffer::SetAllParameters(LPCDS3DBUFFER pcDs3dBuffer, DWORD dwApply)
{
    return RunHooked(
        SoundCall::Buffer3DSetAllParameters, this,
        [&]() -> HRESULT {
            // The size must match exactly because the record is copied whole, dwSize included.
            if (pcDs3dBuffer == nullptr || pcDs3dBuffer->dwSize != sizeof(DS3DBUFFER))
                return DSERR_INVALIDPARAM;
            // Applied at once, this also replaces the whole pending set, since Change3D runs the
            // same copy on it; earlier deferred edits are gone then.
            return Change3D(dwApply, [&](DS3DBUFFER& parameters) { parameters = *pcDs3dBuffer; });
        },
        dwApply);
}

HRESULT SoundBuffer::SetConeAngles(DWORD dwInsideConeAngle, DWORD dwOutsideConeAngle, DWORD dwApply)
{
    return RunHooked(
        SoundCall::SetConeAngles, this,
        [&] {
            // One edit for both angles, so they stand or fall together: (90, 400) is refused for
            // the 400, and the inside angle keeps its old value too.
            return Change3D(dwApply, [&](DS3DBUFFER& parameters) {
                parameters.dwInsideConeAngle = dwInsideConeAngle;
                parameters.dwOutsideConeAngle = dwOutsideConeAngle;
            });
        },
        dwInsideConeAngle, dwOutsideConeAngle, dwApply);
}

HRESULT SoundBuffer::SetConeOrientation(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply)
{
    return Change3D(dwApply, [&](DS3DBUFFER& parameters) { parameters.vConeOrientation = {x, y, z}; });
}

HRESULT SoundBuffer::SetConeOutsideVolume(LONG lConeOutsideVolume, DWORD dwApply)
{
    return Change3D(dwApply,
                    [&](DS3DBUFFER& parameters) { parameters.lConeOutsideVolume = lConeOutsideVolume; });
}

HRESULT SoundBuffer::SetMaxDistance(D3DVALUE flMaxDistance, DWORD dwApply)
{
    return Change3D(dwApply, [&](DS3DBUFFER& parameters) { parameters.flMaxDistance = flMaxDistance; });
}

HRESULT SoundBuffer::SetMinDistance(D3DVALUE flMinDistance, DWORD dwApply)
{
    // Zero passes the check in IsValid3DBuffer; a negative or non-finite distance is refused
    // there.
    return Change3D(dwApply, [&](DS3DBUFFER& parameters) { parameters.flMinDistance = flMinDistance; });
}

HRESULT SoundBuffer::SetMode(DWORD dwMode, DWORD dwApply)
{
    return Change3D(dwApply, [&](DS3DBUFFER& parameters) { parameters.dwMode = dwMode; });
}

HRESULT SoundBuffer::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply)
{
    return RunHooked(
        SoundCall::Buffer3DSetPosition, this,
        [&] { return Change3D(dwApply, [&](DS3DBUFFER& parameters) {
                  parameters.vPosition = {x, y, z};
              }); },
        x, y, z, dwApply);
}

HRESULT SoundBuffer::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply)
{
    return RunHooked(
        SoundCall::Buffer3DSetVelocity, this,
        [&] { return Change3D(dwApply, [&](DS3DBUFFER& parameters) {
                  parameters.vVelocity = {x, y, z};
              }); },
        x, y, z, dwApply);
}

} // namespace Platform
