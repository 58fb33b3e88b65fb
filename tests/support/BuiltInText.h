// The bytes of one resource of the program as the main storage gives it (a built-in
// effect description, a Lua module); empty, with a failed expectation, when it has none.
#pragma once

#include "Engine/Utils/Storage/MainStorage.h"

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

inline std::string BuiltInText(const char* name)
{
    Storage::CMainStorage* resources = Storage::GetMainStorage();
    Storage::IStorageFile* file = resources->Open(name);
    EXPECT_NE(file, nullptr) << name;
    if (file == nullptr)
        return {};
    std::string text(static_cast<size_t>(file->GetSize()), '\0');
    file->Read(text.data(), static_cast<int>(text.size()));
    resources->Close(file);
    return text;
}

} // namespace TestSupport
