// Writing the tree to the tuning file: through a ".tmp" file, keeping five backups.
#include "Engine/Utils/TuningControl/TuningControl.h"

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

// Shifts the backups by one, makes the old file the newest backup and puts the new file
// in its place. The oldest backup waits under the next number until the new file is in
// place, so a failure can undo every step and leave the files as they were.
bool TuningControl::ReplaceWithBackups(const std::string& path)
{
    const std::string temporary = path + ".tmp";
    const std::string held = BackupName(path, kBackupCount + 1);
    std::vector<std::pair<std::string, std::string>> renamed;
    const auto move = [&](const std::string& from, const std::string& to) {
        if (m_fileSystem->Rename(from, to))
            renamed.emplace_back(from, to);
    };

    m_fileSystem->Remove(held);
    move(BackupName(path, kBackupCount), held);
    for (int n = kBackupCount; n >= 2; --n)
        move(BackupName(path, n - 1), BackupName(path, n));
    move(path, BackupName(path, 1));

    if (!m_fileSystem->Rename(temporary, path)) {
        for (auto step = renamed.rbegin(); step != renamed.rend(); ++step)
            m_fileSystem->Rename(step->second, step->first);
        m_fileSystem->Remove(temporary);
        return false;
    }
    m_fileSystem->Remove(held);
    return true;
}
