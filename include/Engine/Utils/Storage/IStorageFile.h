// An open file of a storage. It is closed by handing it back to the storage that
// opened it, never deleted by its user.
#pragma once

namespace Storage {

class IStorageFile {
public:
    // Size of the file in bytes.
    virtual int GetSize() = 0;
    // Copies size bytes from the current position and moves the position on. Non-zero
    // only when all size bytes were delivered; a request past the end copies what
    // remains, leaves the position at the end and returns 0.
    virtual int Read(void* buffer, int size) = 0;
    virtual int Tell() = 0;
    // Absolute position from the start of the file.
    virtual void Seek(int position) = 0;
    // size read-only bytes at the current position, without moving it; valid until
    // ReleaseData, the next GetData or closing the file. Null when fewer than size
    // bytes remain.
    virtual const void* GetData(int size) = 0;
    virtual void ReleaseData() = 0;
    virtual ~IStorageFile() = default;
};

} // namespace Storage
