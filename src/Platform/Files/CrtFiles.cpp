/*
 * Implements the runtime library's file calls on POSIX: paths go through NativePath, a system call
 * or standard stream does the work, and the C-style calls leave the reason for a failure in errno.
 * fopen reduces the mode with PosixMode and, for plain text reading, lays a second stream over the
 * binary one that translates line ends as bytes are read. fopen for writing, remove, rename and
 * _commit run the file call hook before they act; _mkdir and the C++ stream openers do not.
 */
#include "Platform/Files/CrtFiles.h"

#include "Platform/Files/FileCallHook.h"
#include "Platform/Files/FileOperations.h"
#include "Platform/Files/Paths.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace crt {

namespace {

int FailWith(int error)
{
    errno = error;
    return -1;
}

// The mode letters glibc understands out of a runtime-library mode: the access
// letter, "+", "b" and "x"; "t" (text) and the commit flags have no meaning here,
// and ", ccs=..." encodings are not supported. Empty when the mode is invalid.
std::string PosixMode(std::string_view mode)
{
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return {};
    std::string result(1, mode[0]);
    // Scans from the second letter up to a comma: "rt, ccs=UTF-8" looks at "t" alone and gives
    // "r". Without a comma the length is huge and substr cuts it to the end of the string.
    for (char letter : mode.substr(1, mode.find(',') - 1)) {
        if (letter == '+' || letter == 'b' || letter == 'x')
            result += letter;
    }
    return result;
}

// A file read in text mode: CR LF pairs arrive as LF, as the runtime library's text
// mode delivers them. The cookie owns the underlying binary stream.
ssize_t ReadText(void* cookie, char* buffer, size_t size)
{
    FILE* file = static_cast<FILE*>(cookie);
    size_t count = 0;
    while (count < size) {
        const int c = std::getc(file);
        if (c == EOF)
            break;
        // A CR is dropped only when LF follows directly. For CR CR LF the second CR is pushed back
        // and then pairs with the LF, so the reader gets CR LF; a CR at the very end of the file
        // is delivered as it is.
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n') {
                buffer[count++] = '\n';
                continue;
            }
            if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[count++] = static_cast<char>(c);
    }
    // Bytes already gathered are delivered even if an error followed them; -1 is returned only
    // when there are none. A result of 0 means end of file.
    return std::ferror(file) != 0 && count == 0 ? -1 : static_cast<ssize_t>(count);
}

// Positions are those of the underlying binary stream, where a CR LF pair counts as two bytes. The
// new position must be written back to offset, as fopencookie requires.
int SeekText(void* cookie, off64_t* offset, int whence)
{
    FILE* file = static_cast<FILE*>(cookie);
    if (fseeko(file, *offset, whence) != 0)
        return -1;
    *offset = ftello(file);
    return 0;
}

int CloseText(void* cookie)
{
    return std::fclose(static_cast<FILE*>(cookie));
}

// Takes ownership of the binary stream: closing the returned stream closes it through CloseText,
// and it is closed here if the wrapper can't be made. A null argument passes through, so a failed
// open keeps its errno.
FILE* OpenTextForReading(FILE* binary)
{
    if (binary == nullptr)
        return nullptr;
    cookie_io_functions_t functions{};
    functions.read = ReadText;
    functions.seek = SeekText;
    functions.close = CloseText;
    FILE* text = fopencookie(binary, "r", functions);
    if (text == nullptr)
        std::fclose(binary);
    return text;
}

} // namespace

FILE* fopen(const char* filename, const char* mode)
{
    const std::string posixMode = mode != nullptr ? PosixMode(mode) : std::string();
    if (filename == nullptr || posixMode.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    // Every mode but plain reading can change the file, so "w", "a" and "r+" run the hook and "rb"
    // does not.
    if (posixMode[0] != 'r' || posixMode.find('+') != std::string::npos)
        Platform::RunFileCallHook("fopen", filename);
    FILE* file = ::fopen(Platform::NativePath(filename).c_str(), posixMode.c_str());
    // Reading in text mode (no "b", no "+"): line ends arrive as LF.
    if (posixMode == "r")
        return OpenTextForReading(file);
    return file;
}

// Returns the error itself rather than -1. After a failed open the caller's pointer is null.
int fopen_s(FILE** file, const char* filename, const char* mode)
{
    if (file == nullptr)
        return EINVAL;
    *file = crt::fopen(filename, mode);
    return *file != nullptr ? 0 : errno;
}

int _stat(const char* path, struct _stat* buffer)
{
    if (path == nullptr || buffer == nullptr)
        return FailWith(EINVAL);
    return ::stat(Platform::NativePath(path).c_str(), buffer);
}

int remove(const char* path)
{
    Platform::RunFileCallHook("remove", path);
    if (path == nullptr)
        return FailWith(EINVAL);
    const fs::path native = Platform::NativePath(path);
    // Linux reports EISDIR when unlink meets a folder; callers are promised EACCES for that.
    if (::unlink(native.c_str()) != 0)
        return FailWith(errno == EISDIR ? EACCES : errno);
    return 0;
}

int rename(const char* oldName, const char* newName)
{
    Platform::RunFileCallHook("rename", oldName);
    if (oldName == nullptr || newName == nullptr)
        return FailWith(EINVAL);
    // RenameNoReplace returns its error as a value, so FailWith has to put it into errno.
    const int error = Platform::RenameNoReplace(Platform::NativePath(oldName), Platform::NativePath(newName));
    return error == 0 ? 0 : FailWith(error);
}

int _mkdir(const char* path)
{
    if (path == nullptr)
        return FailWith(EINVAL);
    return ::mkdir(Platform::NativePath(path).c_str(), 0777) == 0 ? 0 : -1;
}

int _fileno(FILE* stream)
{
    if (stream == nullptr)
        return FailWith(EINVAL);
    return ::fileno(stream);
}

int _commit(int descriptor)
{
    Platform::RunFileCallHook("_commit", nullptr);
    return ::fsync(descriptor) == 0 ? 0 : -1;
}

int _access(const char* path, int mode)
{
    if (path == nullptr || (mode & ~6) != 0)
        return FailWith(EINVAL);
    // Mode 0 only asks whether the path exists; 6 sets both bits and becomes W_OK | R_OK, which
    // needs both rights.
    const int posixMode = mode == 0 ? F_OK : ((mode & 2) != 0 ? W_OK : 0) | ((mode & 4) != 0 ? R_OK : 0);
    return ::access(Platform::NativePath(path).c_str(), posixMode) == 0 ? 0 : -1;
}

std::ifstream OpenIfstream(std::string_view path, std::ios::openmode mode)
{
    return std::ifstream(Platform::NativePath(path), mode);
}

std::ofstream OpenOfstream(std::string_view path, std::ios::openmode mode)
{
    return std::ofstream(Platform::NativePath(path), mode);
}

std::fstream OpenFstream(std::string_view path, std::ios::openmode mode)
{
    return std::fstream(Platform::NativePath(path), mode);
}

} // namespace crt
