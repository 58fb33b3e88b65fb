/*
 * Records each message box in a file of the session folder, then gets the answer from the active
 * dialog view or, failing that, from the box's type. The record functions read back or delete that
 * same file. KernelObjectsLock is held around each access to it, but not while a dialog view shows
 * the box, so a waiting user blocks nobody who needs the lock.
 */
#include "Platform/Windows/MessageBox.h"

#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Windows/DialogView.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

constexpr const char* kRecordFile = "message-boxes";

std::filesystem::path RecordPath()
{
    const std::filesystem::path folder = Platform::KernelObjectsFolder();
    // An empty folder stays an empty path, which callers take as "no recording"; adding the name
    // would give a file in the current directory.
    return folder.empty() ? folder : folder / kRecordFile;
}

int FirstButton(UINT type)
{
    // The mask drops icon and modality bits: 0x24, a question with Yes and No, becomes 4 and gives
    // IDYES. The default covers MB_OK and MB_OKCANCEL.
    switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

// One record: "<pid> <type> <owner> <caption length> <text length>\n<caption><text>\n";
// lengths, so that any text survives.
void WriteRecord(std::ostream& out, const Platform::MessageBoxRecord& record)
{
    out << record.processId << ' ' << record.type << ' ' << reinterpret_cast<uintptr_t>(record.owner) << ' '
        << record.caption.size() << ' ' << record.text.size() << '\n'
        << record.caption << record.text << '\n';
}

bool ReadRecord(std::istream& in, Platform::MessageBoxRecord& record)
{
    size_t captionLength = 0;
    size_t textLength = 0;
    uintptr_t owner = 0;
    // Exactly one newline is taken after the lengths. Skipping whitespace here would eat the start
    // of a caption that begins with spaces and shift everything after it.
    if (!(in >> record.processId >> record.type >> owner >> captionLength >> textLength) || in.get() != '\n')
        return false;
    record.owner = reinterpret_cast<HWND>(owner);
    record.caption.assign(captionLength, '\0');
    record.text.assign(textLength, '\0');
    in.read(record.caption.data(), static_cast<std::streamsize>(captionLength));
    in.read(record.text.data(), static_cast<std::streamsize>(textLength));
    // The closing newline proves that the record is complete; after a short read the stream has
    // failed and this gives false.
    return in.get() == '\n';
}

} // namespace

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const Platform::MessageBoxRecord record{static_cast<DWORD>(getpid()), hWnd,
                                            lpCaption ? lpCaption : "Error", lpText ? lpText : "", uType};
    const std::filesystem::path path = RecordPath();
    if (!path.empty()) {
        // Declared before the stream, so the stream is destroyed first and its text is written out
        // while the lock is still held.
        Platform::KernelObjectsLock lock;
        std::ofstream out(path, std::ios::binary | std::ios::app);
        WriteRecord(out, record);
    }
    // The record is already written, so it can be read while the box is still open. A view that
    // gives no answer leads to the first button, as having no view does.
    if (Platform::IDialogView* view = Platform::ActiveDialogView())
        if (const auto answer = view->ShowMessageBox(hWnd, record.text, record.caption, uType))
            return *answer;
    return FirstButton(uType);
}

namespace Platform {

std::vector<MessageBoxRecord> RecordedMessageBoxes()
{
    std::vector<MessageBoxRecord> records;
    const std::filesystem::path path = RecordPath();
    if (path.empty())
        return records;
    KernelObjectsLock lock;
    std::ifstream in(path, std::ios::binary);
    MessageBoxRecord record;
    // Reading ends at the end of the file or at the first incomplete record; those before it are
    // still returned.
    while (ReadRecord(in, record))
        records.push_back(record);
    return records;
}

void ClearRecordedMessageBoxes()
{
    const std::filesystem::path path = RecordPath();
    if (path.empty())
        return;
    KernelObjectsLock lock;
    std::error_code error;
    // With the error argument a missing file is no exception: clearing twice is fine.
    std::filesystem::remove(path, error);
}

} // namespace Platform
