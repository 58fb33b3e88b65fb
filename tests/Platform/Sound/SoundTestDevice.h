// Shared by the DirectSound tests: a device at priority level on the sink the
// environment names, and buffers of common formats.
#pragma once

#include "Platform/DirectSound.h"
#include "Platform/Sound/SoundTestHooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace SoundTest {

inline WAVEFORMATEX Pcm(WORD channels, DWORD rate = 44100, WORD bits = 16)
{
    const WORD block = static_cast<WORD>(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

inline DSBUFFERDESC Description(DWORD flags, DWORD bytes, WAVEFORMATEX* format)
{
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = flags;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = format;
    return description;
}

// Sets an environment variable for a scope.
class ScopedEnvironment {
public:
    // No value: the variable is unset for the scope.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A device created at DSSCL_PRIORITY, released (with every buffer made through it)
// when the fixture ends.
class SoundDeviceFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        Platform::GetSoundTestHooks().Reset();
        ReleaseAll();
    }

    void OpenDevice()
    {
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
        ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }

    IDirectSoundBuffer* MakeBuffer(DWORD flags, DWORD bytes, WAVEFORMATEX format)
    {
        DSBUFFERDESC description = Description(flags, bytes, &format);
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_TRUE(SUCCEEDED(device->CreateSoundBuffer(&description, &buffer, nullptr)));
        if (buffer != nullptr)
            buffers.push_back(buffer);
        return buffer;
    }

    // Writes the whole buffer through Lock and Unlock.
    static void Fill(IDirectSoundBuffer* buffer, const std::vector<int16_t>& samples)
    {
        void* first = nullptr;
        DWORD firstBytes = 0;
        ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        ASSERT_EQ(firstBytes, samples.size() * sizeof(int16_t));
        std::memcpy(first, samples.data(), firstBytes);
        ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);
    }

    void ReleaseAll()
    {
        for (IDirectSoundBuffer* buffer : buffers)
            buffer->Release();
        buffers.clear();
        if (device != nullptr)
            device->Release();
        device = nullptr;
    }

    IDirectSound8* device = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
};

// `frames` frames of a full-scale sine of `hertz` at 44,100 Hz, `channels` channels.
inline std::vector<int16_t> Tone(double hertz, size_t frames, int channels)
{
    std::vector<int16_t> samples;
    samples.reserve(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(
            std::lround(32767.0 * std::sin(2.0 * std::numbers::pi * hertz * i / 44100.0)));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

} // namespace SoundTest
