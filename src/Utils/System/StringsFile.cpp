/*
 * Loads a text file from the main storage and splits it into one string per line. ReadWholeFile
 * fetches the bytes, SplitStringsFileText cuts them, and LoadStringsFile joins the two and logs a
 * failure.
 */
#include "Engine/Utils/System/StringsFile.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"

namespace {

// The whole file, or nothing when it is missing or empty.
std::string ReadWholeFile(const char* name)
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->Open(name);
    if (file == nullptr)
        return {};
    std::string bytes(static_cast<size_t>(std::max(file->GetSize(), 0)), '\0');
    // A failed read ends up like a missing file: an empty string, which the caller logs.
    if (!bytes.empty() && !file->Read(bytes.data(), static_cast<int>(bytes.size())))
        bytes.clear();
    storage->Close(file);
    return bytes;
}

} // namespace

std::vector<std::string> SplitStringsFileText(const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    // A run of line breaks counts as one separator, so blank lines vanish, but a break at the end
    // leaves an empty last item: "a\r\n\r\nb\r\n" gives "a", "b" and "".
    for (;;) {
        const size_t separator = text.find_first_of("\r\n", start);
        items.push_back(text.substr(start, separator - start));
        if (separator == std::string::npos)
            break;
        start = text.find_first_not_of("\r\n", separator);
        if (start == std::string::npos)
            start = text.size();
    }
    return items;
}

std::vector<std::string> LoadStringsFile(const char* name)
{
    const std::string text = ReadWholeFile(name);
    if (text.empty()) {
        LogPrintf("Error: Failed to open strings file name \"%s\".\n", name);
        return {};
    }
    return SplitStringsFileText(text);
}

// On failure the list is emptied, not left as it was.
void LoadStringsFile(const char* name, std::vector<std::string>& list) { list = LoadStringsFile(name); }
