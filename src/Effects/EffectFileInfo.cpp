/*
 * Tracks one effect file as a disk time, a header and a loaded effect. The constructor only takes
 * the disk status; ReadHeader opens the file through the storage and leaves the handle open for
 * GetEffect to read from. GetEffect before ReadHeader therefore yields an effect without content,
 * and keeps it. The built effect is shared by later calls until ReadHeader drops it, so a reload
 * is RefreshDiskStatus, then ReadHeader, then GetEffect.
 */
#include "EffectFileInfo.h"

#include "EffectLoader.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/IStorage.h"
#include "Engine/Utils/Storage/IStorageFile.h"
#include "Platform/Files/CrtFiles.h"

#include <pugixml.hpp>

#include <algorithm>

void LogEffectFileMessages(const EffectLoader& loader, const std::string& fileName)
{
    if (loader.GetMessages().empty())
        return;
    LogPrintf("Messages on load effect file %s:\n", fileName.c_str());
    for (const std::string& message : loader.GetMessages())
        LogPrintf("%s\n", message.c_str());
}

EffectFileInfo::EffectFileInfo(Storage::IStorage* storage, const std::string& fileName, CLuaState* luaState)
    : m_pStorage(storage), m_pLuaState(luaState), m_FileName(fileName)
{
    m_bExistsOnDisk = ReadDiskTime(m_DiskTime);
    m_bExistedAtListing = m_bExistsOnDisk;
}

EffectFileInfo::~EffectFileInfo()
{
    if (m_pFile != nullptr)
        m_pStorage->Close(m_pFile);
}

bool EffectFileInfo::ReadDiskTime(std::time_t& time) const
{
    // Only a regular file counts; a folder of the same name is treated as missing.
    struct crt::_stat status {};
    if (crt::_stat(m_FileName.c_str(), &status) != 0 || (status.st_mode & crt::_S_IFMT) != crt::_S_IFREG)
        return false;
    time = status.st_mtime;
    return true;
}

bool EffectFileInfo::RefreshDiskStatus()
{
    std::time_t time = 0;
    m_bExistsOnDisk = ReadDiskTime(time);
    if (!m_bExistsOnDisk)
        return false;
    // Any difference counts, so a file replaced by an older copy is reported too.
    const bool changed = time != m_DiskTime;
    m_DiskTime = time;
    return changed;
}

void EffectFileInfo::ReadHeader()
{
    if (m_pFile != nullptr)
        m_pStorage->Close(m_pFile);
    m_pFile = m_pStorage->Open(m_FileName.c_str());
    m_pHeader = std::make_shared<pugi::xml_document>();
    if (m_pFile != nullptr) {
        const int size = m_pFile->GetSize();
        const void* data = size > 0 ? m_pFile->GetData(size) : nullptr;
        if (data != nullptr)
            m_pHeader->load_buffer(data, static_cast<size_t>(size));
    }
    // If the file could not be opened the document is empty, and pugixml's null nodes give an
    // empty name and no maps without further checks.
    const pugi::xml_node root = m_pHeader->document_element();
    m_EffectName = root.child("Name").text().get();
    m_RequiredMaps.clear();
    for (const pugi::xml_node texture : root.child("Condition").children("Texture"))
        m_RequiredMaps.emplace_back(texture.text().get());
    // Callers still holding the old effect keep it alive; the next GetEffect builds a new one.
    m_pEffect.reset();
}

std::shared_ptr<Effect> EffectFileInfo::GetEffect()
{
    if (m_pEffect)
        return m_pEffect;
    m_pEffect = std::make_shared<Effect>();
    m_pEffect->GetMetaText().SetLuaState(m_pLuaState);
    m_pEffect->SetSourceFile(m_FileName);
    if (m_pFile == nullptr)
        return m_pEffect;
    const int size = m_pFile->GetSize();
    const char* data = size > 0 ? static_cast<const char*>(m_pFile->GetData(size)) : nullptr;
    if (data == nullptr)
        return m_pEffect;
    // The loader parses the text only when SetMetaText returns false.
    if (!m_pEffect->SetMetaText(data, static_cast<size_t>(size))) {
        EffectLoader loader;
        loader.Load(data, static_cast<size_t>(size), *m_pEffect);
        LogEffectFileMessages(loader, m_FileName);
    }
    return m_pEffect;
}

bool EffectFileInfo::HasMaps(const std::vector<std::string>& maps) const
{
    if (maps.size() != m_RequiredMaps.size())
        return false;
    for (const std::string& map : maps)
        if (std::find(m_RequiredMaps.begin(), m_RequiredMaps.end(), map) == m_RequiredMaps.end())
            return false;
    return true;
}
