// Reading tuning text into the tree: the built-in defaults, files on disk and files of
// the main storage. Loading calls no handler.
#include "Engine/Utils/TuningControl/TuningControl.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/StringsFile.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/Resources.h"

#include <cstdio>
#include <sstream>

namespace {

// fgets pieces: a longer line arrives as several pieces.
constexpr int kFileLineBuffer = 1024;
// getline of the resource text: a longer line ends the reading.
constexpr std::streamsize kResourceLineBuffer = 1023;

// The text of a "CONTROLFILE" resource of the program, or false when there is none.
bool ReadControlResource(int resourceId, std::string& text)
{
    // A null module means the running program's own executable.
    HRSRC info = FindResourceA(nullptr, MAKEINTRESOURCEA(static_cast<WORD>(resourceId)),
                               TuningControl::kControlFileType);
    if (info == nullptr)
        return false;
    HGLOBAL data = LoadResource(nullptr, info);
    const void* bytes = data != nullptr ? LockResource(data) : nullptr;
    if (bytes == nullptr)
        return false;
    // The size is passed explicitly because resource data need not end in a zero. The copy lets
    // the caller keep the text without holding on to the resource.
    text.assign(static_cast<const char*>(bytes), SizeofResource(nullptr, info));
    return true;
}

// Every piece between LFs, each keeping its CR; the piece after the last LF is empty.
std::vector<std::string> SplitAtLineFeeds(const std::string& text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t feed = text.find('\n'); feed != std::string::npos; feed = text.find('\n', start)) {
        pieces.emplace_back(text, start, feed - start);
        start = feed + 1;
    }
    pieces.emplace_back(text, start);
    return pieces;
}

} // namespace

// Stops at the first line that fails and records it, counting from 1. Lines parsed before it stay
// in the tree.
bool TuningControl::ParseLinesUntilFailure(const std::vector<std::string>& lines, int mode)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!ParseOrRecordFailure(lines[i], static_cast<int>(i) + 1, mode))
            return false;
    }
    return true;
}

// Writes m_failedLine only on failure, which is why the loaders that use it clear it first;
// otherwise a good load would still show an older failure.
bool TuningControl::ParseOrRecordFailure(const std::string& line, int number, int mode)
{
    if (m_loader->ParseLine(line, mode))
        return true;
    m_failedLine.number = number;
    m_failedLine.text = line;
    return false;
}

// Runs after failed loads as well, so the selection fits whatever part was read. The element -1
// selects the node's own line, not an array element. If the text set no selection, the loader
// still returns the one it had.
bool TuningControl::FinishLoad(bool result)
{
    m_root.SetExpanded(true);
    SelectByPath(m_loader->GetSelection(), -1);
    return result;
}

bool TuningControl::LoadDefaults()
{
    m_failedLine = {};
    std::string text;
    // Without the resource the parsing is skipped and the result is false with no failed line
    // recorded.
    const bool result = ReadControlResource(kDefaultsResourceId, text) &&
                        ParseLinesUntilFailure(SplitAtLineFeeds(text), LOAD_MARK_UNUSED);
    return FinishLoad(result);
}

bool TuningControl::LoadResourceLines(int resourceId, int mode)
{
    std::string text;
    if (!ReadControlResource(resourceId, text))
        return false;
    // getline removes the LF but leaves a CR, so a blank CRLF line arrives as "\r", which
    // ParseLine accepts as blank.
    std::istringstream stream(text);
    char line[kResourceLineBuffer];
    for (int number = 1; stream.getline(line, kResourceLineBuffer); ++number) {
        if (!ParseOrRecordFailure(line, number, mode))
            return false;
    }
    return true;
}

// Falls back to the built-in resource when the file cannot be opened. A file that opens but holds
// a bad line does not fall back: reading stops there and the result is false.
bool TuningControl::LoadFile(const std::string& path, int resourceId, int mode)
{
    m_failedLine = {};
    FILE* file = crt::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return FinishLoad(LoadResourceLines(resourceId, mode));
    bool result = true;
    char line[kFileLineBuffer];
    for (int number = 1; std::fgets(line, kFileLineBuffer, file) != nullptr; ++number) {
        if (!ParseOrRecordFailure(line, number, mode)) {
            result = false;
            // Leaves the loop instead of returning, so that the file is closed and FinishLoad
            // still runs.
            break;
        }
    }
    std::fclose(file);
    return FinishLoad(result);
}

// Unlike LoadFile it has no fallback and reads on after a bad line: each failure is logged, the
// good lines still load, and one failure is enough for a false result. m_failedLine is not
// touched.
bool TuningControl::LoadValuesFile(const std::string& path, int mode)
{
    FILE* file = crt::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        LogPrintf("ERROR: File '%s' not found\n", path.c_str());
        return FinishLoad(false);
    }
    bool result = true;
    int lineNumber = 0;
    char line[kFileLineBuffer];
    while (std::fgets(line, kFileLineBuffer, file) != nullptr) {
        ++lineNumber;
        if (!m_loader->ParseLine(line, mode)) {
            LogPrintf("ошибка описания параметра в строке %i '%s'\n", lineNumber, line);
            result = false;
        }
    }
    std::fclose(file);
    return FinishLoad(result);
}

bool TuningControl::LoadStorageFile(const std::string& path, int mode)
{
    m_failedLine = {};
    return FinishLoad(ParseLinesUntilFailure(LoadStringsFile(path.c_str()), mode));
}
