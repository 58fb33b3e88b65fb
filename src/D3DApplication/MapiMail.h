// A mail handed to the user's own mail program over Simple MAPI ("MAPI32.DLL"),
// which asks the user to log on and send it. Every MapiMail shares the one module
// of the process: the first loads it, the last to go frees it.
#pragma once

#include "Platform/Win32/SimpleMapi.h"

#include <list>
#include <string>
#include <vector>

// Codes TakeError reports.
enum MapiMailError : int {
    kMapiNoError = 0,
    kMapiLoadFailed = 1,
    kMapiSendMailMissing = 2,
    kMapiNoMemoryForSupport = 3,
    kMapiNoMemoryForRecipient = 4,
    kMapiNoMemoryForAttachment = 5,
};

class MapiMail {
public:
    MapiMail();
    ~MapiMail();
    MapiMail(const MapiMail&) = delete;
    MapiMail& operator=(const MapiMail&) = delete;

    void SetSubject(const std::string& text);
    void SetNoteText(const std::string& text);
    // A MAPI_TO recipient named by the support mailbox address.
    void AddSupportRecipient();
    void AddCcRecipient(const std::string& address);
    // `name` (may be empty) is what the mail shows in place of the file's own name.
    void AddAttachment(const std::string& path, const std::string& name);

    // Hands the mail to MAPISendMail with MAPI_LOGON_UI: a blank is appended to the
    // note for each attachment, the attachment's place in the text. The recipients
    // and attachments are used up, so a second Send starts without them. Answers
    // MAPISendMail's result, or MAPI_E_FAILURE when the module offers no
    // MAPISendMail (nothing is called then).
    ULONG Send();

    // The latest failure since the last call (a MapiMailError), then none again.
    int TakeError();

private:
    LPSTR KeepText(const std::string& text);
    bool AddRecipient(ULONG recipientClass, const std::string& name);
    void ReleaseRecords();

    MapiMessage m_message{};
    int m_error = kMapiNoError;
    std::string m_noteText;
    LPMAPISENDMAIL m_sendMail = nullptr;
    bool m_holdsModule = false;
    // What the message's pointers point at.
    std::string m_subject;
    std::vector<MapiRecipDesc> m_recipients;
    std::vector<MapiFileDesc> m_files;
    std::list<std::string> m_recordTexts;
};

// Whether a Simple MAPI mail program is set up: the profile's "MAIL" section says
// "MAPI" is on and "MAPI32.DLL" is found where Windows would load it from. Asked
// once a process.
bool IsMapiAvailable();
