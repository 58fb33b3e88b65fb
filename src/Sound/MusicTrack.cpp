/*
 * Puts one set of calls over four backends: a static sound, DirectShow, an OGG stream and a BASS
 * stream. A call goes to the first one that is set, so a track is meant to hold just one, and with
 * none set it does nothing or answers false or zero. The BASS branches need the function table in
 * m_pBass whenever a stream handle is present. Volume passes through the track's own range before
 * it reaches the backend.
 */
#include "Engine/Sound/MusicTrack.h"

#include "BassLibrary.h"
#include "Engine/Utils/System/SaturatingCast.h"

void CMusicTrack::Play(bool looped)
{
    if (m_pSound)
        m_pSound->PlayBuffer(looped);
    else if (m_pDirectShow)
        m_pDirectShow->Play(looped);
    else if (m_pOggStream)
        m_pOggStream->Play(looped);
    else if (m_hBassStream != 0) {
        // The third argument is the mask, so only the loop flag of the stream changes. TRUE in
        // ChannelPlay restarts it from the beginning.
        m_pBass->ChannelFlags(m_hBassStream, looped ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
        m_pBass->ChannelPlay(m_hBassStream, TRUE);
    }
}

void CMusicTrack::Stop()
{
    if (m_pSound) {
        m_pSound->Stop(); // also back to the start
    } else if (m_pDirectShow) {
        m_pDirectShow->Stop();
    } else if (m_pOggStream) {
        m_pOggStream->Stop();
    } else if (m_hBassStream != 0) {
        m_pBass->ChannelStop(m_hBassStream);
    }
}

void CMusicTrack::SetVolume(int volume)
{
    // Maps 0..100 onto the track's range: with 20 to 80, volume 25 becomes 60 * 0.25 + 20 = 35.
    // The full range 0 to 100 skips the arithmetic.
    if (m_volumeLow != 0 || m_volumeHigh != 100)
        volume = SaturatingCast<int>(static_cast<float>(m_volumeHigh - m_volumeLow) *
                                         (static_cast<float>(volume) * 0.01f) +
                                     static_cast<float>(m_volumeLow));
    m_volume = volume;
    if (m_pSound) {
        m_pSound->SetVolume(volume);
    } else if (m_pDirectShow) {
        m_pDirectShow->SetVolume(volume);
    } else if (m_pOggStream) {
        m_pOggStream->SetVolume(volume);
    } else if (m_hBassStream != 0) {
        // BASS counts this volume from 0 to 10000, hence the factor 100. The setting is global to
        // BASS streams, not kept per track. While muted, the value is only remembered for the
        // unmute.
        if (m_bassMuted)
            m_bassSavedVolume = volume * 100;
        else
            m_pBass->SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<DWORD>(volume * 100));
    }
}

bool CMusicTrack::IsPlaying()
{
    if (m_pSound)
        return m_pSound->IsPlaying();
    if (m_pDirectShow)
        return m_pDirectShow->IsPlaying();
    if (m_pOggStream)
        return m_pOggStream->IsPlaying();
    if (m_hBassStream != 0)
        return m_pBass->ChannelIsActive(m_hBassStream) == BASS_ACTIVE_PLAYING;
    return false;
}

void CMusicTrack::ToggleMute()
{
    if (m_pSound) {
        m_pSound->ToggleMute();
    } else if (m_pDirectShow) {
        m_pDirectShow->ToggleMute();
    } else if (m_pOggStream) {
        m_pOggStream->ToggleMute();
    } else if (m_hBassStream != 0) {
        if (m_bassMuted) {
            m_pBass->SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<DWORD>(m_bassSavedVolume));
            m_bassMuted = false;
        } else {
            // Reads the level back from BASS before silencing it, so the unmute restores what was
            // in force even if another track set it.
            m_bassSavedVolume = static_cast<int>(m_pBass->GetConfig(BASS_CONFIG_GVOL_STREAM));
            m_pBass->SetConfig(BASS_CONFIG_GVOL_STREAM, 0);
            m_bassMuted = true;
        }
    }
}

float CMusicTrack::BassSeconds(unsigned long long bytes)
{
    // BASS reports a failed position or length query as -1, which would otherwise convert as a
    // huge byte count.
    if (bytes == static_cast<QWORD>(-1))
        return 0.0f;
    const double seconds = m_pBass->ChannelBytes2Seconds(m_hBassStream, bytes);
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}

float CMusicTrack::GetCurrentTime()
{
    if (m_pDirectShow)
        return m_pDirectShow->GetCurrentPosition();
    if (m_pOggStream)
        return m_pOggStream->GetCurrentTime();
    if (m_hBassStream != 0)
        return BassSeconds(m_pBass->ChannelGetPosition(m_hBassStream, BASS_POS_BYTE));
    return 0.0f; // a static sound
}

float CMusicTrack::GetDuration()
{
    if (m_pSound)
        return m_pSound->GetDuration();
    if (m_pDirectShow)
        return m_pDirectShow->GetDuration();
    if (m_pOggStream)
        return m_pOggStream->GetTotalTime();
    if (m_hBassStream != 0)
        return BassSeconds(m_pBass->ChannelGetLength(m_hBassStream, BASS_POS_BYTE));
    return 0.0f;
}

void CMusicTrack::Release()
{
    // Stopping comes first, while the backend still exists. Clearing the handle afterwards makes a
    // second Release harmless.
    Stop();
    m_pSound.reset();
    m_pDirectShow.reset();
    m_pOggStream.reset();
    if (m_hBassStream != 0) {
        m_pBass->StreamFree(m_hBassStream);
        m_hBassStream = 0;
    }
}
