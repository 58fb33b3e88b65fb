/*
 * Serves resources embedded in a module as files. Open finds a raw-data resource by name and wraps
 * its bytes, and Close deletes the wrapper. FindFiles matches a pattern against a name list that
 * is gathered once through nested Windows enumeration callbacks and then kept in m_Names.
 */
#include "Engine/Utils/Storage/ResourceStorage.h"

#include "Engine/Utils/Storage/ResourceFile.h"
#include "FindPattern.h"
#include "Platform/Files/Resources.h"

#include <string>

namespace Storage {

namespace {

std::string NameText(LPCSTR name)
{
    // An integer identifier is carried in the pointer value itself and must not be dereferenced;
    // identifier 101 becomes the text "101".
    if (IS_INTRESOURCE(name))
        return std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

BOOL CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR context)
{
    reinterpret_cast<std::vector<std::string>*>(context)->push_back(NameText(name));
    return TRUE;
}

BOOL CollectType(HMODULE module, LPSTR type, LONG_PTR context)
{
    // The context is the address of the name vector, passed on unchanged. Returning TRUE keeps the
    // enumeration going; FALSE would end it at the first type.
    EnumResourceNamesA(module, type, CollectName, context);
    return TRUE;
}

} // namespace

IStorageFile* CResourceStorage::Open(const char* name)
{
    if (name == nullptr)
        return nullptr;
    HRSRC found = FindResourceA(m_hModule, name, RT_RCDATA);
    if (found == nullptr)
        return nullptr;
    HGLOBAL loaded = LoadResource(m_hModule, found);
    if (loaded == nullptr)
        return nullptr;
    // LockResource gives a pointer into the loaded module, not a copy.
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    return new CResourceFile(bytes, SizeofResource(m_hModule, found), loaded);
}

void CResourceStorage::Close(IStorageFile* file)
{
    delete file;
}

void CResourceStorage::CollectNames()
{
    EnumResourceTypesA(m_hModule, CollectType, reinterpret_cast<LONG_PTR>(&m_Names));
}

bool CResourceStorage::FindFiles(const char* pattern, std::vector<std::string>* list)
{
    if (m_Names.empty())
        CollectNames();
    const CFindPattern expression(pattern);
    if (!expression.IsValid())
        return false;
    bool found = false;
    for (const std::string& name : m_Names) {
        if (!expression.Matches(name))
            continue;
        // Without a list the call is a plain existence test, so the first match settles it.
        if (list == nullptr)
            return true;
        list->push_back(name);
        found = true;
    }
    return found;
}

} // namespace Storage
