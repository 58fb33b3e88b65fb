/*
 * Collects a mail's parts and hands them to MAPISendMail. Recipients and attachments become MAPI
 * records whose text pointers lead into m_recordTexts, and Send joins them into the message just
 * before the call, then clears them. A failed load or allocation is noted in m_error until
 * TakeError fetches it. Constructor and destructor count the users of the shared module under one
 * mutex.
 */
#include "MapiMail.h"

#include "Engine/D3DApplication/SupportAddresses.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SearchPath.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/ProfileSettings.h"

#include <mutex>
#include <new>

namespace {

constexpr const char* kMapiModule = "MAPI32.DLL";
constexpr const char* kSendMailName = "MAPISendMail";
constexpr const char* kProfileSection = "MAIL";
constexpr const char* kProfileKey = "MAPI";

// The process's one "MAPI32.DLL", held while any MapiMail exists.
struct SharedModule {
    // Guards both fields below. users counts only the objects that got the module, and module is
    // null whenever that count is 0.
    std::mutex mutex;
    HMODULE module = nullptr;
    int users = 0;
};

SharedModule& Module()
{
    // Never deleted, so it still exists for a MapiMail that is destroyed while the process is
    // shutting down.
    static SharedModule* shared = new SharedModule;
    return *shared;
}

} // namespace

MapiMail::MapiMail()
{
    SharedModule& shared = Module();
    std::lock_guard lock(shared.mutex);
    if (shared.module == nullptr)
        shared.module = LoadLibraryA(kMapiModule);
    // A failed load is not counted, so the destructor has nothing to give back and the next
    // MapiMail tries to load again.
    if (shared.module == nullptr) {
        m_error = kMapiLoadFailed;
        return;
    }
    // Counted before the function is looked up, so a module without MAPISendMail is still released
    // by the destructor.
    ++shared.users;
    m_holdsModule = true;
    m_sendMail = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(shared.module, kSendMailName));
    if (m_sendMail == nullptr)
        m_error = kMapiSendMailMissing;
}

MapiMail::~MapiMail()
{
    if (!m_holdsModule)
        return;
    SharedModule& shared = Module();
    std::lock_guard lock(shared.mutex);
    if (--shared.users == 0) {
        // Freed under the lock, so that a constructor on another thread cannot pick up a handle
        // that is just going away.
        FreeLibrary(shared.module);
        shared.module = nullptr;
    }
}

void MapiMail::SetSubject(const std::string& text)
{
    m_subject = text;
}

void MapiMail::SetNoteText(const std::string& text)
{
    m_noteText = text;
}

LPSTR MapiMail::KeepText(const std::string& text)
{
    // A list never moves its elements, so the returned pointer stays good while more texts are
    // added. In a vector, growth would move short strings and leave the records pointing at old
    // memory.
    return m_recordTexts.emplace_back(text).data();
}

bool MapiMail::AddRecipient(ULONG recipientClass, const std::string& name)
{
    try {
        MapiRecipDesc recipient{};
        recipient.ulRecipClass = recipientClass;
        recipient.lpszName = KeepText(name);
        m_recipients.push_back(recipient);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void MapiMail::AddSupportRecipient()
{
    if (!AddRecipient(MAPI_TO, kSupportMailAddress))
        m_error = kMapiNoMemoryForSupport;
}

void MapiMail::AddCcRecipient(const std::string& address)
{
    if (!AddRecipient(MAPI_CC, address))
        m_error = kMapiNoMemoryForRecipient;
}

void MapiMail::AddAttachment(const std::string& path, const std::string& name)
{
    try {
        MapiFileDesc file{};
        file.lpszPathName = KeepText(path);
        file.lpszFileName = name.empty() ? nullptr : KeepText(name);
        m_files.push_back(file);
    } catch (const std::bad_alloc&) {
        m_error = kMapiNoMemoryForAttachment;
    }
}

ULONG MapiMail::Send()
{
    if (m_sendMail == nullptr) {
        ReleaseRecords();
        return MAPI_E_FAILURE;
    }
    // Each attachment takes the place of one blank at the end of the note.
    const size_t textLength = m_noteText.size();
    // The note "Hello" with two attachments becomes 7 characters long, and the attachments get
    // positions 5 and 6.
    m_noteText.append(m_files.size(), ' ');
    for (size_t i = 0; i < m_files.size(); ++i)
        m_files[i].nPosition = static_cast<ULONG>(textLength + i);
    // The pointers are taken only now because appending to the note or the vectors may move their
    // storage.
    m_message.lpszSubject = m_subject.empty() ? nullptr : m_subject.data();
    m_message.lpszNoteText = m_noteText.data();
    m_message.nRecipCount = static_cast<ULONG>(m_recipients.size());
    m_message.lpRecips = m_recipients.empty() ? nullptr : m_recipients.data();
    m_message.nFileCount = static_cast<ULONG>(m_files.size());
    m_message.lpFiles = m_files.empty() ? nullptr : m_files.data();
    // Session 0 means no session is open yet; MAPI_LOGON_UI allows a log-on dialog for one.
    const ULONG result = m_sendMail(0, 0, &m_message, MAPI_LOGON_UI, 0);
    ReleaseRecords();
    return result;
}

void MapiMail::ReleaseRecords()
{
    m_recipients.clear();
    m_files.clear();
    m_recordTexts.clear();
    // The counts and pointers are cleared along with the vectors so the message does not point at
    // released records. The subject and note pointers are set again by the next Send.
    m_message.nRecipCount = 0;
    m_message.lpRecips = nullptr;
    m_message.nFileCount = 0;
    m_message.lpFiles = nullptr;
}

int MapiMail::TakeError()
{
    const int error = m_error;
    m_error = kMapiNoError;
    return error;
}

bool IsMapiAvailable()
{
    static const bool available = [] {
        // A missing entry reads as 0 and counts as off.
        if (GetProfileIntA(kProfileSection, kProfileKey, 0) == 0)
            return false;
        char path[MAX_PATH] = {};
        LPSTR filePart = nullptr;
        // SearchPathA gives a length, and 0 when nothing was found; the path itself is not used.
        return SearchPathA(nullptr, kMapiModule, nullptr, MAX_PATH, path, &filePart) != 0;
    }();
    return available;
}
