/*
 * Keeps the state of a mutex or event and runs each change to it under a lock. A local object
 * holds the state in memory; a named one has it in a file, which opening, updating and closing
 * load, change and write back while they hold KernelObjectsLock. The file also counts the handles
 * of each process, which decides when the object is removed.
 */
#include "Platform/Kernel/KernelObjectBacking.h"

#include "Platform/Kernel/KernelObjectsFolder.h"
#include "Platform/Kernel/ProcessesProcFs.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace Platform {

namespace {

constexpr size_t kLongestFileName = 240; // with ".tmp" still within the 255 of most file systems

// Object names may hold any character; the file name keeps letters, digits, ".",
// "_" and "-" and writes every other byte as "%XX".
std::string FileNameFor(const std::string& name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string file;
    for (const char c : name) {
        // std::isalnum is undefined for negative values other than EOF, and the table index needs
        // 0 to 255, hence the unsigned byte.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '.' || c == '_' || c == '-') {
            file += c;
        } else {
            // A slash becomes %2F, so a name stays a single file in the folder; % itself becomes
            // %25, so two names give two file names.
            file += '%';
            file += kHex[byte >> 4];
            file += kHex[byte & 15];
        }
    }
    return "object-" + file;
}

std::filesystem::path ObjectPath(const std::string& fileName)
{
    return KernelObjectsFolder() / fileName;
}

// Reads the state; nullopt when the object does not exist (any more). Handles of
// processes that ended are forgotten, an object nobody holds is removed.
std::optional<KernelObjectState> LoadState(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::optional<KernelObjectState> state = ParseKernelObjectState(text);
    if (state)
        state->ForgetEndedProcesses();
    // Text that does not parse counts as no object too, so the next creation starts afresh.
    // Callers hold the lock, since this may delete the file.
    if (!state || state->handles.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::nullopt;
    }
    return state;
}

bool SaveState(const std::filesystem::path& path, const KernelObjectState& state)
{
    if (state.handles.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return true;
    }
    // The rename replaces the old file in one step, so a write that fails midway leaves the
    // previous state in place.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << SerializeKernelObjectState(state);
        if (!out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

bool LocalKernelObject::Update(const std::function<void(KernelObjectState&)>& change)
{
    // `change` must not call Update on the same object: the mutex is not recursive.
    std::lock_guard guard(m_mutex);
    change(m_state);
    return true;
}

NamedKernelObject::OpenResult NamedKernelObject::Open(const std::string& name, KernelObjectKind kind,
                                                      const KernelObjectState* initial,
                                                      std::shared_ptr<NamedKernelObject>& opened)
{
    const std::string fileName = FileNameFor(name);
    if (fileName.size() > kLongestFileName)
        return OpenResult::NameTooLong;
    RegisterSessionProcess();
    const KernelObjectsLock lock;
    if (!lock.Held())
        return OpenResult::Failed;
    const std::filesystem::path path = ObjectPath(fileName);
    std::optional<KernelObjectState> state = LoadState(path);
    OpenResult result = OpenResult::Opened;
    if (state && state->kind != kind)
        return OpenResult::WrongKind;
    if (!state) {
        if (initial == nullptr)
            return OpenResult::NotFound;
        state = *initial;
        // A new object starts with no handles; the AddHandle below records the first.
        state->handles.clear();
        result = OpenResult::Created;
    }
    state->AddHandle(getpid(), ProcFs::CurrentProcessStartTime());
    if (!SaveState(path, *state))
        return OpenResult::Failed;
    opened.reset(new NamedKernelObject(fileName));
    return result;
}

NamedKernelObject::~NamedKernelObject()
{
    const KernelObjectsLock lock;
    if (!lock.Held())
        return;
    const std::filesystem::path path = ObjectPath(m_fileName);
    std::optional<KernelObjectState> state = LoadState(path);
    if (!state)
        return;
    // Takes back one count: a process with two handles keeps its record at 1. When no record is
    // left, SaveState deletes the file.
    state->RemoveHandle(getpid(), ProcFs::CurrentProcessStartTime());
    SaveState(path, *state);
}

bool NamedKernelObject::Update(const std::function<void(KernelObjectState&)>& change)
{
    const KernelObjectsLock lock;
    if (!lock.Held())
        return false;
    const std::filesystem::path path = ObjectPath(m_fileName);
    std::optional<KernelObjectState> state = LoadState(path);
    if (!state)
        return false;
    // Polling waits often come here without changing anything, so the file is rewritten only when
    // the text differs. What LoadState dropped is already missing from `before`; if that goes
    // unsaved, the next load drops it again.
    const std::string before = SerializeKernelObjectState(*state);
    change(*state);
    if (SerializeKernelObjectState(*state) != before)
        SaveState(path, *state);
    return true;
}

} // namespace Platform
