/*
 * Reads RIFF files and memory blocks through the multimedia I/O calls, without write support.
 * mmioOpenA builds an MmioFile and registers its pointer as the handle; the other calls look that
 * pointer up before they use it, and mmioClose removes and deletes it. One position per file is
 * shared by reading, seeking, the chunk walk and the buffer window. Callers that read the buffer
 * directly take pointers from mmioGetInfo, refill with mmioAdvance and hand their place back with
 * mmioSetInfo before they use the other calls again.
 */
#include "Platform/Sound/Mmio.h"

#include "Platform/Files/CrtFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace Platform {
namespace {

// LONG is 32 bits here, narrower than the C library's long.
constexpr LONGLONG kLargestPosition = std::numeric_limits<LONG>::max();
// A chunk header is two DWORDs, the identifier and the size. RIFF and LIST chunks follow it with a
// 4-byte form type that counts as part of their data.
constexpr LONGLONG kChunkHeaderBytes = 8;
constexpr LONGLONG kFormTypeBytes = 4;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// One open mmio file. Reads never go past `size`; the I/O buffer is a window of the
// data starting at `windowOffset`.
class MmioFile {
public:
    // A memory file: the window is the caller's whole block.
    MmioFile(char* bytes, LONG size) : m_buffer(bytes), m_capacity(size), m_windowLength(size), m_size(size)
    {
    }
    // A file, buffered through `buffer` (null: unbuffered) of `capacity` bytes.
    MmioFile(std::unique_ptr<FILE, FileCloser> file, LONG size, char* buffer, LONG capacity)
        : m_file(std::move(file)), m_buffer(buffer), m_capacity(capacity), m_size(size)
    {
    }

    // Takes ownership of the buffer and points the window at it. Moving a vector keeps its
    // storage, so the address given to the constructor stays the same.
    void OwnBuffer(std::vector<char> buffer)
    {
        m_ownBuffer = std::move(buffer);
        m_buffer = m_ownBuffer.data();
    }

    LONG Read(char* target, LONG count)
    {
        if (count < 0)
            return -1;
        // Seek may leave the position past the end; that counts as nothing available, so the read
        // returns 0 instead of a negative count.
        const LONG available = m_position < m_size ? m_size - m_position : 0;
        const LONG wanted = std::min(count, available);
        if (wanted == 0)
            return 0;
        // Disk reads go straight to the file and leave the window alone. The explicit seek is
        // needed because Refill moves the same FILE's position.
        if (m_file == nullptr) {
            std::memcpy(target, m_buffer + m_position, static_cast<size_t>(wanted));
        } else if (std::fseek(m_file.get(), m_position, SEEK_SET) != 0 ||
                   std::fread(target, 1, static_cast<size_t>(wanted), m_file.get()) !=
                       static_cast<size_t>(wanted)) {
            return -1;
        }
        m_position += wanted;
        return wanted;
    }

    LONG Seek(LONGLONG offset, int origin)
    {
        LONGLONG base = 0;
        if (origin == SEEK_CUR)
            base = m_position;
        else if (origin == SEEK_END)
            base = m_size;
        else if (origin != SEEK_SET)
            return -1;
        // Added in 64 bits, so a large offset from the current position or the end cannot overflow
        // before the range check. Positions past the end are accepted, and a refused seek leaves
        // the old position in place.
        const LONGLONG target = base + offset;
        if (target < 0 || target > kLargestPosition)
            return -1;
        m_position = static_cast<LONG>(target);
        return m_position;
    }

    LONG Position() const { return m_position; }
    bool Buffered() const { return m_buffer != nullptr; }

    void FillInfo(MMIOINFO& info, HMMIO self)
    {
        // Clears what the caller had in the record too, so mmioAdvance has to take the position
        // out of it first.
        std::memset(&info, 0, sizeof(info));
        info.dwFlags = m_file == nullptr ? MMIO_READWRITE : MMIO_READ;
        info.fccIOProc = m_file == nullptr ? FOURCC_MEM : FOURCC_DOS;
        info.hmmio = self;
        if (!Buffered()) {
            info.lBufOffset = m_position;
            info.lDiskOffset = m_position;
            return;
        }
        // A read or seek may have left the window. Emptying it makes pchNext equal pchEndRead,
        // which tells the caller to call mmioAdvance: after a seek to 20,000 the window starts
        // there with length 0. The position just behind the last byte still counts as inside.
        if (m_file != nullptr &&
            (m_position < m_windowOffset || m_position > m_windowOffset + m_windowLength)) {
            m_windowOffset = m_position; // an empty window where the caller reads next
            m_windowLength = 0;
        }
        // The limit matters for memory files, whose window never moves: a position past the block
        // is shown as the end of the data.
        const LONG inWindow = std::min(m_position - m_windowOffset, m_windowLength);
        info.cchBuffer = m_capacity;
        info.pchBuffer = m_buffer;
        info.pchNext = m_buffer + inWindow;
        info.pchEndRead = m_buffer + m_windowLength;
        info.pchEndWrite = m_buffer + m_capacity;
        info.lBufOffset = m_windowOffset;
        info.lDiskOffset = m_windowOffset + m_windowLength;
    }

    // Takes the caller's read position from `info`; false when pchNext is outside the
    // filled part of the buffer.
    bool TakePosition(const MMIOINFO& info)
    {
        if (!Buffered())
            return true;
        if (info.pchNext < m_buffer || info.pchNext > m_buffer + m_windowLength)
            return false;
        // With a window that starts at 8,192 and pchNext 100 bytes into the buffer, the position
        // becomes 8,292. pchNext at the very end of the filled part is valid and means all of it
        // was used.
        m_position = m_windowOffset + static_cast<LONG>(info.pchNext - m_buffer);
        return true;
    }

    // Refills the window from the position; a memory file's window is all its data.
    bool Refill()
    {
        if (m_file == nullptr)
            return true;
        // The window starts at the position, not behind the old window, so bytes the caller left
        // unused are loaded again. A file of 10,000 bytes read through an 8,192-byte buffer gives
        // 8,192 bytes, then 1,808, then an empty window, which is success and marks the end.
        m_windowOffset = m_position;
        m_windowLength = 0;
        const LONG wanted = std::min(m_capacity, m_position < m_size ? m_size - m_position : 0);
        if (wanted == 0)
            return true;
        if (std::fseek(m_file.get(), m_position, SEEK_SET) != 0)
            return false;
        m_windowLength =
            static_cast<LONG>(std::fread(m_buffer, 1, static_cast<size_t>(wanted), m_file.get()));
        return true;
    }

private:
    std::unique_ptr<FILE, FileCloser> m_file;
    std::vector<char> m_ownBuffer;
    char* m_buffer = nullptr;
    LONG m_capacity = 0;
    LONG m_windowOffset = 0;
    LONG m_windowLength = 0;
    LONG m_size = 0;
    LONG m_position = 0;
};

// The registry behind the handles. The set owns its files through raw pointers, and the mutex
// guards the set, not the files in it.
struct OpenFiles {
    std::mutex mutex;
    std::set<MmioFile*> files;
};

OpenFiles& GetOpenFiles()
{
    static OpenFiles open;
    return open;
}

// Compares the handle as a pointer value and does not dereference it, so null, closed and foreign
// handles give null. The lock ends with the search, so a handle must not be closed while another
// thread is still using it.
MmioFile* Lookup(HMMIO handle)
{
    auto* file = reinterpret_cast<MmioFile*>(handle);
    OpenFiles& open = GetOpenFiles();
    std::lock_guard lock(open.mutex);
    return open.files.contains(file) ? file : nullptr;
}

HMMIO Register(std::unique_ptr<MmioFile> file)
{
    OpenFiles& open = GetOpenFiles();
    std::lock_guard lock(open.mutex);
    MmioFile* raw = file.release();
    open.files.insert(raw);
    return reinterpret_cast<HMMIO>(raw);
}

std::unique_ptr<MmioFile> OpenDiskFile(LPCSTR name, const MMIOINFO* info, DWORD flags, MMRESULT& error)
{
    if (name == nullptr) {
        error = MMSYSERR_INVALPARAM;
        return nullptr;
    }
    // Files open for reading only; a request to write or create is refused before the disk is
    // touched.
    if ((flags & (MMIO_WRITE | MMIO_READWRITE | MMIO_CREATE)) != 0) {
        error = MMIOERR_ACCESSDENIED;
        return nullptr;
    }
    std::unique_ptr<FILE, FileCloser> handle(crt::fopen(name, "rb"));
    if (handle == nullptr) {
        error = MMIOERR_FILENOTFOUND;
        return nullptr;
    }
    if (std::fseek(handle.get(), 0, SEEK_END) != 0) {
        error = MMIOERR_CANNOTSEEK;
        return nullptr;
    }
    const long end = std::ftell(handle.get());
    // A failed ftell (-1) becomes size 0, and a file too long for a LONG is cut to the largest
    // position, so later size arithmetic stays in range.
    const LONG size = static_cast<LONG>(std::clamp<LONGLONG>(end, 0, kLargestPosition));
    char* userBuffer = info != nullptr ? info->pchBuffer : nullptr;
    const LONG userCapacity = info != nullptr ? info->cchBuffer : 0;
    // The caller's buffer wins over MMIO_ALLOCBUF. It is not copied, so it must outlive the
    // handle.
    if (userBuffer != nullptr && userCapacity > 0)
        return std::make_unique<MmioFile>(std::move(handle), size, userBuffer, userCapacity);
    if ((flags & MMIO_ALLOCBUF) == 0)
        return std::make_unique<MmioFile>(std::move(handle), size, nullptr, 0);
    const LONG capacity = userCapacity > 0 ? userCapacity : MMIO_DEFAULTBUFFER;
    std::vector<char> buffer(static_cast<size_t>(capacity));
    auto file = std::make_unique<MmioFile>(std::move(handle), size, buffer.data(), capacity);
    file->OwnBuffer(std::move(buffer));
    return file;
}

// Reads a chunk header at the position into `chunk`; false at the end of the data or
// of the parent.
bool ReadChunkHeader(MmioFile& file, LONGLONG parentEnd, MMCKINFO& chunk)
{
    const LONGLONG start = file.Position();
    // The parent's end limits the search: a header that would cross it is not read, so the search
    // cannot run on into the parent's next sibling.
    if (start + kChunkHeaderBytes > parentEnd)
        return false;
    DWORD header[2]{};
    if (file.Read(reinterpret_cast<char*>(header), sizeof(header)) != static_cast<LONG>(sizeof(header)))
        return false;
    chunk.ckid = header[0];
    chunk.cksize = header[1];
    // The data offset of a RIFF or LIST chunk points at its form type, while the position ends up
    // behind it: for a RIFF at 0 these are 8 and 12.
    chunk.dwDataOffset = static_cast<DWORD>(start + kChunkHeaderBytes);
    chunk.fccType = 0;
    chunk.dwFlags = 0;
    if (chunk.ckid == FOURCC_RIFF || chunk.ckid == FOURCC_LIST) {
        if (start + kChunkHeaderBytes + kFormTypeBytes > parentEnd)
            return false;
        if (file.Read(reinterpret_cast<char*>(&chunk.fccType), sizeof(FOURCC)) !=
            static_cast<LONG>(sizeof(FOURCC)))
            return false;
    }
    return true;
}

bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags)
{
    // The first flag found decides. MMIO_FINDCHUNK compares identifiers, the other two compare
    // form types, and with no flag the next chunk is taken whatever it is.
    if ((flags & MMIO_FINDCHUNK) != 0)
        return found.ckid == wanted.ckid;
    if ((flags & MMIO_FINDRIFF) != 0)
        return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
    if ((flags & MMIO_FINDLIST) != 0)
        return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
    return true;
}

// Where the data after a chunk starts: its data, then the pad byte of an odd size.
LONGLONG ChunkEnd(const MMCKINFO& chunk)
{
    // In 64 bits, because the offset and size together can exceed 32. Data at 44 with size 5 ends
    // at 49, and the pad byte makes it 50.
    return static_cast<LONGLONG>(chunk.dwDataOffset) + chunk.cksize + (chunk.cksize & 1);
}

} // namespace
} // namespace Platform

using namespace Platform;

HMMIO mmioOpenA(LPSTR szFilename, LPMMIOINFO lpmmioinfo, DWORD dwOpenFlags)
{
    MMRESULT error = MMSYSERR_NOERROR;
    std::unique_ptr<MmioFile> file;
    const FOURCC ioProc = lpmmioinfo != nullptr ? lpmmioinfo->fccIOProc : 0;
    if ((dwOpenFlags & (MMIO_PARSE | MMIO_DELETE | MMIO_EXIST | MMIO_GETTEMP)) != 0 ||
        (lpmmioinfo != nullptr && lpmmioinfo->pIOProc != nullptr)) {
        error = MMIOERR_CANNOTOPEN; // only plain opening with the built-in procedures
    } else if (ioProc == FOURCC_MEM) {
        // lpmmioinfo is not null here, since without a record ioProc is 0. The file works on the
        // caller's block itself, which must stay valid until mmioClose.
        if (lpmmioinfo->pchBuffer == nullptr || lpmmioinfo->cchBuffer <= 0)
            error = MMSYSERR_INVALPARAM; // growing memory files are not provided
        else
            file = std::make_unique<MmioFile>(lpmmioinfo->pchBuffer, lpmmioinfo->cchBuffer);
    } else if (ioProc == 0 || ioProc == FOURCC_DOS) {
        file = OpenDiskFile(szFilename, lpmmioinfo, dwOpenFlags, error);
    } else {
        error = MMIOERR_CANNOTOPEN;
    }
    if (file == nullptr) {
        if (lpmmioinfo != nullptr)
            lpmmioinfo->wErrorRet = error;
        return nullptr;
    }
    HMMIO handle = Register(std::move(file));
    if (lpmmioinfo != nullptr) {
        lpmmioinfo->wErrorRet = MMSYSERR_NOERROR;
        lpmmioinfo->hmmio = handle;
    }
    return handle;
}

MMRESULT mmioClose(HMMIO hmmio, UINT)
{
    auto* file = reinterpret_cast<MmioFile*>(hmmio);
    OpenFiles& open = GetOpenFiles();
    std::lock_guard lock(open.mutex);
    // Erasing first makes a second close of the same handle fail instead of deleting twice.
    // Deleting the MmioFile closes its FILE but leaves a buffer supplied by the caller alone.
    if (open.files.erase(file) == 0)
        return MMSYSERR_INVALHANDLE;
    delete file;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO hmmio, HPSTR pch, LONG cch)
{
    MmioFile* file = Lookup(hmmio);
    if (file == nullptr || (pch == nullptr && cch > 0))
        return -1;
    return file->Read(pch, cch);
}

LONG mmioSeek(HMMIO hmmio, LONG lOffset, int iOrigin)
{
    MmioFile* file = Lookup(hmmio);
    return file != nullptr ? file->Seek(lOffset, iOrigin) : -1;
}

MMRESULT mmioGetInfo(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT)
{
    MmioFile* file = Lookup(hmmio);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (lpmmioinfo == nullptr)
        return MMSYSERR_INVALPARAM;
    file->FillInfo(*lpmmioinfo, hmmio);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO hmmio, LPCMMIOINFO lpmmioinfo, UINT)
{
    MmioFile* file = Lookup(hmmio);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (lpmmioinfo == nullptr || !file->TakePosition(*lpmmioinfo))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO hmmio, LPMMIOINFO lpmmioinfo, UINT wFlags)
{
    MmioFile* file = Lookup(hmmio);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (!file->Buffered())
        return MMIOERR_UNBUFFERED;
    if ((wFlags & MMIO_WRITE) != 0)
        return MMIOERR_CANNOTWRITE;
    // The caller's place comes first, because the refill starts from it. Without a record the
    // file's own position is used.
    if (lpmmioinfo != nullptr && !file->TakePosition(*lpmmioinfo))
        return MMSYSERR_INVALPARAM;
    if (!file->Refill())
        return MMIOERR_CANNOTREAD;
    if (lpmmioinfo != nullptr)
        file->FillInfo(*lpmmioinfo, hmmio);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioDescend(HMMIO hmmio, LPMMCKINFO lpck, LPCMMCKINFO lpckParent, UINT wFlags)
{
    MmioFile* file = Lookup(hmmio);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (lpck == nullptr)
        return MMSYSERR_INVALPARAM;
    // The end is the parent's data offset plus its size, 8 + 36 = 44 for a small RIFF. Without a
    // parent the search is bounded only by the file's end.
    const LONGLONG parentEnd = lpckParent != nullptr
                                   ? static_cast<LONGLONG>(lpckParent->dwDataOffset) + lpckParent->cksize
                                   : std::numeric_limits<LONGLONG>::max();
    for (;;) {
        MMCKINFO found{};
        if (!ReadChunkHeader(*file, parentEnd, found))
            return MMIOERR_CHUNKNOTFOUND;
        // lpck holds what to look for and receives the result, so it is written only on a match. A
        // failed search leaves it unchanged, but the position has moved.
        if (Matches(found, *lpck, wFlags)) {
            *lpck = found;
            return MMSYSERR_NOERROR;
        }
        // Each pass moves on by at least a header, so the search ends.
        if (file->Seek(ChunkEnd(found), SEEK_SET) < 0)
            return MMIOERR_CHUNKNOTFOUND;
    }
}

MMRESULT mmioAscend(HMMIO hmmio, LPMMCKINFO lpck, UINT)
{
    MmioFile* file = Lookup(hmmio);
    if (file == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (lpck == nullptr)
        return MMSYSERR_INVALPARAM;
    // Works from the chunk record, not the position, so it does not matter how much of the chunk
    // was read.
    return file->Seek(ChunkEnd(*lpck), SEEK_SET) < 0 ? MMIOERR_CANNOTSEEK : MMSYSERR_NOERROR;
}
