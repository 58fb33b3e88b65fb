/*
 * Implements the 3-D listener on top of parameters that live in the mixer, so the object itself
 * holds only its count and its links to the mixer and the primary buffer. Getters go through
 * ReadOut, which copies from the current set. Setters go through ChangeListener, which edits
 * either the current or the deferred set after a check. CommitDeferredSettings then has the mixer
 * apply what was deferred.
 */
#include "Platform/Sound/SoundListener.h"

#include "Platform/Sound/SoundFormats.h"
#include "Platform/Sound/SoundTestHooks.h"

namespace Platform {

SoundListener::SoundListener(std::shared_ptr<SoundMixer> mixer, IDirectSoundBuffer* primary)
    : m_mixer(std::move(mixer)), m_primary(primary)
{
    // The listener keeps the primary buffer alive for as long as it exists; the destructor gives
    // this reference back.
    m_primary->AddRef();
}

SoundListener::~SoundListener()
{
    m_primary->Release();
}

ULONG SoundListener::Release()
{
    // Kept in a local, as the member no longer exists once the object is deleted.
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT SoundListener::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirectSound3DListener) {
        AddRef();
        *ppvObject = static_cast<IDirectSound3DListener*>(this);
        return S_OK;
    }
    // The buffer interface belongs to the primary, so the request is passed on and this listener's
    // own count stays as it is.
    if (riid == IID_IDirectSoundBuffer)
        return m_primary->QueryInterface(riid, ppvObject);
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// Edits a copy, checks it whole and stores it only if it passes, so a refused call changes
// nothing. `change` may run a second time on the deferred set, so it must only assign fields and
// give the same result on each run.
template <typename Change> HRESULT SoundListener::ChangeListener(DWORD apply, Change change)
{
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    auto lock = m_mixer->LockCaughtUp();
    const bool deferred = apply == DS3D_DEFERRED;
    // Further deferred edits start from the deferred set, or the second would discard the first.
    // Without one, the current parameters are the starting point.
    DS3DLISTENER changed =
        deferred && m_mixer->hasDeferredListener ? m_mixer->deferredListener : m_mixer->listener;
    change(changed);
    if (!IsValidListener(changed))
        return DSERR_INVALIDPARAM;
    if (deferred) {
        m_mixer->deferredListener = changed;
        m_mixer->hasDeferredListener = true;
        return DS_OK;
    }
    m_mixer->listener = changed;
    // If a rolloff of 3 is pending and a Doppler factor of 2 is set at once, the pending set keeps
    // the 3 and takes the 2 as well. No new check is needed, since IsValidListener tests every
    // field separately.
    if (m_mixer->hasDeferredListener)
        change(m_mixer->deferredListener); // a commit must not undo what was set at once
    return DS_OK;
}

// Takes the lock itself, after the null check, and hands `read` the current set; a value still
// deferred does not show up in the getters.
template <typename T, typename Read> HRESULT SoundListener::ReadOut(T* target, Read read)
{
    if (target == nullptr)
        return DSERR_INVALIDPARAM;
    auto lock = m_mixer->LockCaughtUp();
    *target = read(m_mixer->listener);
    return DS_OK;
}

HRESULT SoundListener::GetAllParameters(LPDS3DLISTENER pListener)
{
    return RunHooked(SoundCall::ListenerGetAllParameters, this, [&]() -> HRESULT {
        // Makes sure the caller's record has room for the whole structure that ReadOut copies.
        if (pListener == nullptr || pListener->dwSize != sizeof(DS3DLISTENER))
            return DSERR_INVALIDPARAM;
        return ReadOut(pListener, [](const DS3DLISTENER& listener) { return listener; });
    });
}

HRESULT SoundListener::GetDistanceFactor(D3DVALUE* pflDistanceFactor)
{
    return RunHooked(SoundCall::GetDistanceFactor, this, [&] {
        return ReadOut(pflDistanceFactor,
                       [](const DS3DLISTENER& listener) { return listener.flDistanceFactor; });
    });
}

HRESULT SoundListener::GetDopplerFactor(D3DVALUE* pflDopplerFactor)
{
    return ReadOut(pflDopplerFactor, [](const DS3DLISTENER& listener) { return listener.flDopplerFactor; });
}

HRESULT SoundListener::GetOrientation(D3DVECTOR* pvOrientFront, D3DVECTOR* pvOrientTop)
{
    // The second pointer is checked first, so that a null there fails the call before the front
    // vector has been written. ReadOut checks the other one.
    if (pvOrientTop == nullptr)
        return DSERR_INVALIDPARAM;
    const HRESULT front =
        ReadOut(pvOrientFront, [](const DS3DLISTENER& listener) { return listener.vOrientFront; });
    if (FAILED(front))
        return front;
    return ReadOut(pvOrientTop, [](const DS3DLISTENER& listener) { return listener.vOrientTop; });
}

HRESULT SoundListener::GetPosition(D3DVECTOR* pvPosition)
{
    return ReadOut(pvPosition, [](const DS3DLISTENER& listener) { return listener.vPosition; });
}

HRESULT SoundListener::GetRolloffFactor(D3DVALUE* pflRolloffFactor)
{
    return ReadOut(pflRolloffFactor, [](const DS3DLISTENER& listener) { return listener.flRolloffFactor; });
}

HRESULT SoundListener::GetVelocity(D3DVECTOR* pvVelocity)
{
    return ReadOut(pvVelocity, [](const DS3DLISTENER& listener) { return listener.vVelocity; });
}

HRESULT SoundListener::SetAllParameters(LPCDS3DLISTENER pcListener, DWORD dwApply)
{
    return RunHooked(
        SoundCall::ListenerSetAllParameters, this,
        [&]() -> HRESULT {
            if (pcListener == nullptr || pcListener->dwSize != sizeof(DS3DLISTENER))
                return DSERR_INVALIDPARAM;
            // Immediate use overwrites the deferred set too, because ChangeListener repeats the
            // copy on it; whatever was pending is replaced.
            return ChangeListener(dwApply, [&](DS3DLISTENER& listener) { listener = *pcListener; });
        },
        dwApply);
}

HRESULT SoundListener::SetDistanceFactor(D3DVALUE flDistanceFactor, DWORD dwApply)
{
    return RunHooked(
        SoundCall::SetDistanceFactor, this,
        [&] {
            return ChangeListener(
                dwApply, [&](DS3DLISTENER& listener) { listener.flDistanceFactor = flDistanceFactor; });
        },
        flDistanceFactor, dwApply);
}

HRESULT SoundListener::SetDopplerFactor(D3DVALUE flDopplerFactor, DWORD dwApply)
{
    // DS3D_MAXDOPPLERFACTOR is 10, so 11 is refused and the old factor stays.
    return ChangeListener(dwApply,
                          [&](DS3DLISTENER& listener) { listener.flDopplerFactor = flDopplerFactor; });
}

HRESULT SoundListener::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop,
                                      D3DVALUE yTop, D3DVALUE zTop, DWORD dwApply)
{
    // Both vectors go into one edit: if any of the six numbers is not finite, neither vector
    // changes.
    return ChangeListener(dwApply, [&](DS3DLISTENER& listener) {
        listener.vOrientFront = {xFront, yFront, zFront};
        listener.vOrientTop = {xTop, yTop, zTop};
    });
}

HRESULT SoundListener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply)
{
    // With DS3D_DEFERRED the new position waits in the mixer's deferred set and GetPosition still
    // returns the old one.
    return ChangeListener(dwApply, [&](DS3DLISTENER& listener) { listener.vPosition = {x, y, z}; });
}

HRESULT SoundListener::SetRolloffFactor(D3DVALUE flRolloffFactor, DWORD dwApply)
{
    return RunHooked(
        SoundCall::SetRolloffFactor, this,
        [&] {
            return ChangeListener(
                dwApply, [&](DS3DLISTENER& listener) { listener.flRolloffFactor = flRolloffFactor; });
        },
        flRolloffFactor, dwApply);
}

HRESULT SoundListener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD dwApply)
{
    return ChangeListener(dwApply, [&](DS3DLISTENER& listener) { listener.vVelocity = {x, y, z}; });
}

HRESULT SoundListener::CommitDeferredSettings()
{
    return RunHooked(SoundCall::CommitDeferredSettings, this, [&]() -> HRESULT {
        auto lock = m_mixer->LockCaughtUp();
        // Called with the mixer's lock held, so no setter can alter the deferred set halfway
        // through the commit.
        m_mixer->CommitDeferred();
        return DS_OK;
    });
}

} // namespace Platform
