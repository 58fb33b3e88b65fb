// The tangent cache files of a mesh. They come from outside (the reader searches the
// "Tangents" folder before the resources), so every count and number in them is checked
// against the file size and the mesh before anything of the mesh changes.
#include "Engine/Scene/Mesh.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/System/FileHelpers.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr char kTangentFolder[] = "Tangents";

bool g_bTangentCache = false;
// The main storage the folder was put in front of (null: not mounted).
Storage::CMainStorage* g_pMountedIn = nullptr;

Storage::CDiskStorage& TangentFolderStorage()
{
    // Stays in the main storage for the life of the process.
    static Storage::CDiskStorage* storage = [] {
        auto* made = new Storage::CDiskStorage();
        made->SetRoot(kTangentFolder);
        return made;
    }();
    return *storage;
}

void MountTangentFolder()
{
    Storage::CMainStorage* main = Storage::GetMainStorage();
    if (g_pMountedIn == main)
        return;
    main->AddStorage(&TangentFolderStorage(), true);
    g_pMountedIn = main;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The whole file from the main storage; false when it is absent.
bool ReadWholeFile(const std::string& name, std::vector<BYTE>& bytes)
{
    Storage::CMainStorage* main = Storage::GetMainStorage();
    Storage::IStorageFile* file = main->Open(name.c_str());
    if (file == nullptr)
        return false;
    const int size = file->GetSize();
    bytes.resize(size > 0 ? size_t(size) : 0);
    const bool read = bytes.empty() || file->Read(bytes.data(), static_cast<int>(bytes.size())) != 0;
    main->Close(file);
    return read;
}

uint32_t ReadWord(const std::vector<BYTE>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// n, n mapping values, m, m wide indices; false for any size or number that does not fit.
bool ParseMendFile(const std::vector<BYTE>& bytes, uint32_t vertexCount, std::vector<uint32_t>& mapping,
                   std::vector<uint32_t>& indices)
{
    if (bytes.size() < 8)
        return false;
    const uint64_t n = ReadWord(bytes, 0);
    if (n == 0 || n > Mesh::kMaxIndexedVertices || 8 + 4 * n > bytes.size())
        return false;
    const uint64_t m = ReadWord(bytes, 4 + 4 * n);
    if (m % 3 != 0 || 8 + 4 * n + 4 * m != bytes.size())
        return false;
    mapping.resize(n);
    indices.resize(m);
    std::memcpy(mapping.data(), bytes.data() + 4, n * 4);
    if (m != 0)
        std::memcpy(indices.data(), bytes.data() + 8 + 4 * n, m * 4);
    for (uint32_t source : mapping)
        if (source >= vertexCount)
            return false;
    for (uint32_t index : indices)
        if (index >= n)
            return false;
    return true;
}

bool WriteWords(FILE* file, const std::vector<uint32_t>& words)
{
    const uint32_t count = static_cast<uint32_t>(words.size());
    return std::fwrite(&count, sizeof(count), 1, file) == 1 &&
           std::fwrite(words.data(), sizeof(uint32_t), words.size(), file) == words.size();
}

} // namespace

void Mesh::DisableTangentCache()
{
    g_bTangentCache = false;
}

void Mesh::EnableTangentCache()
{
    g_bTangentCache = true;
}

bool Mesh::IsTangentFolderMounted()
{
    return g_pMountedIn != nullptr && g_pMountedIn == Storage::PeekMainStorage();
}

void Mesh::BuildTangentSpace()
{
    bool fromCache = false;
    // The cache names vertices in their loaded order, which only an unsplit mesh has.
    if (g_bTangentCache && m_VertexMapping.empty())
        fromCache = ReadTangentCache(m_bSmoothedNormals);
    ComputeTangentSpace(m_bSmoothedNormals, fromCache);
}

// The owner's name becomes one path component, so no name leaves the folder.
std::string Mesh::TangentCacheName(bool smoothed, const char* extension) const
{
    const std::string owner =
        MakeSafePathComponent(m_pOwner != nullptr ? m_pOwner->GetName() : std::string());
    return FormatString("%s%u.%s%s", owner.c_str(), m_MeshIndex, extension, smoothed ? "s" : "");
}

bool Mesh::ReadTangentCache(bool smoothed)
{
    MountTangentFolder();
    std::vector<BYTE> mend;
    std::vector<BYTE> tbn;
    std::vector<uint32_t> mapping;
    std::vector<uint32_t> indices;
    if (!ReadWholeFile(TangentCacheName(smoothed, "mend"), mend) ||
        !ParseMendFile(mend, m_VertexCount, mapping, indices))
        return false;
    if (!ReadWholeFile(TangentCacheName(smoothed, "tbn"), tbn) ||
        tbn.size() != mapping.size() * kTangentRecordSize)
        return false;

    std::shared_ptr<CManagedVertexBuffer>& range = TangentRangeOf(smoothed);
    const std::string name = BufferName("_mesh");
    range = CVertexBufferManager::GetInstance()->Allocate(static_cast<UINT>(tbn.size()), kTangentFormat,
                                                          ChooseVertexUsage(), D3DPOOL_DEFAULT, false,
                                                          name.c_str());
    if (range != nullptr && range->GetSize() >= tbn.size())
        std::memcpy(range->GetData(true), tbn.data(), tbn.size());
    m_VertexMapping = std::move(mapping);
    m_WideIndices = std::move(indices);
    m_VertexCount = static_cast<uint32_t>(m_VertexMapping.size());
    return true;
}

void Mesh::WriteTangentCache(bool smoothed)
{
    const std::shared_ptr<CManagedVertexBuffer>& range = TangentRangeOf(smoothed);
    if (m_WideIndices.empty() || m_VertexMapping.empty() || range == nullptr)
        return;
    CreateDirectoryA(kTangentFolder, nullptr);
    const std::string folder = std::string(kTangentFolder) + "\\";
    {
        std::unique_ptr<FILE, FileCloser> mend(
            crt::fopen((folder + TangentCacheName(smoothed, "mend")).c_str(), "wb"));
        if (mend != nullptr && WriteWords(mend.get(), m_VertexMapping))
            WriteWords(mend.get(), m_WideIndices);
    }
    std::unique_ptr<FILE, FileCloser> tbn(
        crt::fopen((folder + TangentCacheName(smoothed, "tbn")).c_str(), "wb"));
    if (tbn == nullptr)
        return;
    const size_t bytes = std::min<size_t>(size_t{m_VertexCount} * kTangentRecordSize, range->GetSize());
    if (bytes != 0)
        std::fwrite(range->GetData(false), 1, bytes, tbn.get());
}
