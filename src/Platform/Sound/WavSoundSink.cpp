/*
 * Saves a stream of 16-bit sound frames as a PCM WAV file. Opening creates or empties the file,
 * and construction writes a header straight away. Each later write appends frames, adds to the
 * running byte count and then seeks back to patch the two size fields. The sink owns the file
 * handle from construction until its destructor closes it.
 */
#include "Platform/Sound/SoundSink.h"

#include <cstdio>
#include <cstring>

namespace Platform {
namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kBytesPerFrame = kMixChannels * 2;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;

// Shifting makes the result independent of the host's byte order: 0x1234 in two bytes gives 34 12.
void PutLe(unsigned char* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// Writes the mix into a RIFF/WAVE file; the sizes in the header are brought up to
// date after every write, so the file is complete whenever the program stops.
class WavSoundSink final : public SoundSink {
public:
    WavSoundSink(std::FILE* file, std::string path) : m_file(file), m_path(std::move(path)) { WriteHeader(); }
    ~WavSoundSink() override { std::fclose(m_file); }

    std::string Description() const override { return "WAV file " + m_path; }

    void Write(const int16_t* samples, uint32_t frames) override
    {
        if (m_failed || frames == 0)
            return;
        // The samples go out little-endian, as the file format wants.
        std::fseek(m_file, 0, SEEK_END);
        m_failed = std::fwrite(samples, kBytesPerFrame, frames, m_file) != frames;
        m_dataBytes += frames * kBytesPerFrame;
        UpdateSizes();
    }

private:
    void WriteHeader()
    {
        unsigned char header[kHeaderBytes]{};
        std::memcpy(header, "RIFF", 4);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        PutLe(header + 16, 16, 4);
        PutLe(header + 20, 1, 2); // PCM
        PutLe(header + 22, kMixChannels, 2);
        PutLe(header + 24, kMixRate, 4);
        PutLe(header + 28, kMixRate * kBytesPerFrame, 4);
        PutLe(header + 32, kBytesPerFrame, 2);
        PutLe(header + 34, 16, 2);
        std::memcpy(header + 36, "data", 4);
        m_failed = std::fwrite(header, 1, sizeof(header), m_file) != sizeof(header);
        // No samples are counted yet, so the fields become 36 and 0, which describes an empty
        // recording.
        UpdateSizes();
    }

    void UpdateSizes()
    {
        unsigned char size[4];
        // The RIFF size leaves out its own first 8 bytes: 400 data bytes give 436 here and 400 in
        // the data field.
        PutLe(size, kHeaderBytes - 8 + m_dataBytes, 4);
        std::fseek(m_file, kRiffSizeOffset, SEEK_SET);
        std::fwrite(size, 1, 4, m_file);
        PutLe(size, m_dataBytes, 4);
        std::fseek(m_file, kDataSizeOffset, SEEK_SET);
        std::fwrite(size, 1, 4, m_file);
        // The file position stays inside the header, so Write must seek to the end before
        // appending.
        std::fflush(m_file);
    }

    std::FILE* m_file;
    std::string m_path;
    uint32_t m_dataBytes = 0;
    // Set by a short write of the header or samples; from then on Write does nothing.
    bool m_failed = false;
};

} // namespace

std::unique_ptr<SoundSink> OpenWavSoundSink(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (file == nullptr)
        return nullptr;
    return std::make_unique<WavSoundSink>(file, path);
}

} // namespace Platform
