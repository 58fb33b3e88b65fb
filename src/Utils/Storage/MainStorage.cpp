/*
 * Owns the one main storage, which GetMainStorage creates on demand and PeekMainStorage reports as
 * null until then.
 */
#include "Engine/Utils/Storage/MainStorage.h"

#include <memory>

namespace Storage {

namespace {

std::unique_ptr<CMainStorage>& Holder()
{
    static std::unique_ptr<CMainStorage> holder;
    return holder;
}

} // namespace

CMainStorage::CMainStorage() { AddStorage(&m_Resources, false); }

CMainStorage* GetMainStorage()
{
    auto& holder = Holder();
    if (!holder)
        holder = std::make_unique<CMainStorage>();
    return holder.get();
}

// Takes ownership and deletes the previous storage, so pointers to that one become invalid.
void SetMainStorage(CMainStorage* storage) { Holder().reset(storage); }

CMainStorage* PeekMainStorage() { return Holder().get(); }

} // namespace Storage
