// The program's single storage: its RT_RCDATA resources, with folders that can be
// put in front of them (overriding) or behind them (supplying what they lack).
#pragma once

#include "Engine/Utils/Storage/MetaStorage.h"
#include "Engine/Utils/Storage/ResourceStorage.h"

namespace Storage {

class CMainStorage : public CMetaStorage {
public:
    CMainStorage();
    CMainStorage(const CMainStorage&) = delete;
    CMainStorage& operator=(const CMainStorage&) = delete;

private:
    CResourceStorage m_Resources;
};

// The main storage, created on first use and deleted at process exit.
CMainStorage* GetMainStorage();
// Takes over storage (or null) as the main storage and deletes the one held before.
void SetMainStorage(CMainStorage* storage);
// The main storage when one exists; creates nothing.
CMainStorage* PeekMainStorage();

} // namespace Storage
