// Helpers of the tuning tests: the program log as the tests read it, test doubles of
// the application as change handler, and a file system that fails on request.
#pragma once

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <string>
#include <utility>
#include <vector>

namespace TuningTest {

// What the program log received since construction, without the time stamps.
class LogCapture {
public:
    LogCapture() : m_start(GetProgramLog().GetText().size()) {}

    std::string Text() const
    {
        const std::string text = GetProgramLog().GetText().substr(m_start);
        std::string plain;
        bool atLineStart = true;
        for (size_t i = 0; i < text.size(); ++i) {
            if (atLineStart && IsStamp(text, i))
                i += kStampLength;
            if (i >= text.size())
                break;
            plain += text[i];
            atLineStart = text[i] == '\n';
        }
        return plain;
    }

private:
    // "hh:mm:ss:mmmm - "
    static constexpr size_t kStampLength = 16;

    static bool IsStamp(const std::string& text, size_t at)
    {
        static constexpr const char* kShape = "00:00:00:0000 - ";
        if (text.size() - at < kStampLength)
            return false;
        for (size_t i = 0; i < kStampLength; ++i) {
            const char c = text[at + i];
            const bool fits = kShape[i] == '0' ? (c >= '0' && c <= '9') : c == kShape[i];
            if (!fits)
                return false;
        }
        return true;
    }

    size_t m_start;
};

// Stands in for the application: it installs itself as the change handler and
// records what it hears, optionally into a journal shared with handlers.
class RecordingApp : public TuningControl::CChangeHandler {
public:
    explicit RecordingApp(std::vector<std::string>* journal = nullptr) : m_journal(journal) {}

    void OnTuningChanged(const std::string& name, float value) override
    {
        changes.emplace_back(name, value);
        if (m_journal != nullptr)
            m_journal->push_back("app " + name);
    }

    std::vector<std::pair<std::string, float>> changes;

private:
    std::vector<std::string>* m_journal;
};

// Stands in for CScreensaverApp: at start-up it loads the built-in defaults and then
// installs itself as the change handler; its own OnTuningChanged does nothing.
class ScreensaverAppDouble : public TuningControl::CChangeHandler {
public:
    bool Start(TuningControl& tuning)
    {
        const bool loaded = tuning.LoadDefaults();
        tuning.SetChangeHandler(this);
        return loaded;
    }
    void OnTuningChanged(const std::string& /*name*/, float /*value*/) override {}
};

// Stands in for CGlimmWyldraApp: it looks only at the name of an edit and notes which
// part of the scene it would rebuild.
class GlimmWyldraAppDouble : public ScreensaverAppDouble {
public:
    explicit GlimmWyldraAppDouble(std::vector<std::string>* journal) : m_journal(journal) {}

    void OnTuningChanged(const std::string& name, float /*value*/) override
    {
        if (name.starts_with("Sounds"))
            m_journal->push_back("sounds");
        else if (name.starts_with("Leaves"))
            m_journal->push_back("leaf waves");
        else if (name.starts_with("Butterflies."))
            m_journal->push_back("butterflies");
        else if (name.starts_with("Grass.Generation"))
            m_journal->push_back("regenerate grass");
        else if (name.starts_with("Grass"))
            m_journal->push_back("grass");
    }

private:
    std::vector<std::string>* m_journal;
};

// The runtime library's file operations with one kind of step made to fail.
class FailingFileSystem : public Tuning::CRuntimeFileSystem {
public:
    enum class Step { None, Open, Write, Close, FinalRename };

    explicit FailingFileSystem(Step failing) : m_failing(failing) {}

    FILE* OpenForWriting(const std::string& path) override
    {
        return m_failing == Step::Open ? nullptr : CRuntimeFileSystem::OpenForWriting(path);
    }
    bool Write(FILE* file, const char* data, size_t size) override
    {
        return m_failing != Step::Write && CRuntimeFileSystem::Write(file, data, size);
    }
    bool Close(FILE* file) override
    {
        const bool closed = CRuntimeFileSystem::Close(file);
        return m_failing != Step::Close && closed;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        const bool final = from.size() > 4 && from.compare(from.size() - 4, 4, ".tmp") == 0;
        return !(m_failing == Step::FinalRename && final) && CRuntimeFileSystem::Rename(from, to);
    }
    // The new file taking the old one's place: the save's final step.
    bool Replace(const std::string& from, const std::string& to) override
    {
        return m_failing != Step::FinalRename && CRuntimeFileSystem::Replace(from, to);
    }

private:
    Step m_failing;
};

// Parses each line into tuning's tree; true when every line was accepted.
inline bool ParseLines(TuningControl& tuning, const std::vector<std::string>& lines,
                       int mode = TuningControl::LOAD_MARK_UNUSED)
{
    bool all = true;
    for (const std::string& line : lines)
        all = tuning.GetLoader().ParseLine(line, mode) && all;
    return all;
}

// The leaf at name without creating it.
inline TuningControl::CLeaf* FindLeaf(TuningControl& tuning, const std::string& name)
{
    return tuning.GetResolver().FindLeaf(name);
}

} // namespace TuningTest
