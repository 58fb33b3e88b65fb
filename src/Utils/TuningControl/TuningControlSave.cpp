// Writing the tree to the tuning file: through a ".tmp" file, keeping five backups.
#include "Engine/Utils/TuningControl/TuningControl.h"

#include "Platform/Files/CrtFiles.h"
#include "ValueText.h"

#include <utility>
#include <vector>

namespace {

constexpr int kBackupCount = 5;

std::string BackupName(const std::string& path, int number)
{
    return Tuning::Format("%s.bak%i", path.c_str(), number);
}

} // namespace

void TuningControl::SetFileSystem(Tuning::IFileSystem* fileSystem)
{
    m_fileSystem = fileSystem != nullptr ? fileSystem : &Tuning::GetRuntimeFileSystem();
}

void TuningControl::WriteSelection(Tuning::CTuningFileWriter& file) const
{
    if (!m_selectedPath.empty())
        file.Printf("(%s) \n", m_selectedPath.c_str());
}

bool TuningControl::Save(const std::string& path)
{
    return WriteTemporaryFile(path + ".tmp") && ReplaceWithBackups(path);
}

// The whole new file, or nothing: a file that could not be written completely is removed.
bool TuningControl::WriteTemporaryFile(const std::string& path)
{
    FILE* stream = m_fileSystem->OpenForWriting(path);
    if (stream == nullptr)
        return false;
    Tuning::CTuningFileWriter file(*m_fileSystem, stream);
    m_root.WriteValues(file, std::string());
    m_root.WriteExpanded(file, std::string());
    WriteSelection(file);
    const bool closed = m_fileSystem->Close(stream);
    if (file.IsGood() && closed)
        return true;
    m_fileSystem->Remove(path);
    return false;
}

// Drops the oldest backup, shifts the others up by one, copies the old file to the newest
// backup and puts the new file in its place in one step, so the file's name holds the old
// or the new text at every moment, also when the program dies on the way (the new text
// is on the disk before any of this). Only the five backup names are touched. When the
// old file cannot be copied or the new one cannot take its place, the copy and the shifts
// are undone so the old file and backups 1 to 4 are where they were; the dropped oldest
// backup is gone either way.
bool TuningControl::ReplaceWithBackups(const std::string& path)
{
    const std::string temporary = path + ".tmp";
    const std::string newestBackup = BackupName(path, 1);
    std::vector<std::pair<std::string, std::string>> renamed;
    const auto move = [&](const std::string& from, const std::string& to) {
        if (m_fileSystem->Rename(from, to))
            renamed.emplace_back(from, to);
    };

    m_fileSystem->Remove(BackupName(path, kBackupCount));
    for (int n = kBackupCount; n >= 2; --n)
        move(BackupName(path, n - 1), BackupName(path, n));
    const bool copied = m_fileSystem->Copy(path, newestBackup);
    // Without an old file there is nothing to keep; an old file that could not be copied
    // would be lost by the replacement.
    if ((copied || crt::_access(path.c_str(), 0) != 0) && m_fileSystem->Replace(temporary, path))
        return true;
    if (copied)
        m_fileSystem->Remove(newestBackup);
    for (auto step = renamed.rbegin(); step != renamed.rend(); ++step)
        m_fileSystem->Rename(step->second, step->first);
    m_fileSystem->Remove(temporary);
    return false;
}
