// Icons of the module's resources: shared ones of LoadIconA and own ones of LoadImageA.
#include "Platform/Windows/Icons.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Windows/WindowClass.h"

#include <gtest/gtest.h>

namespace {

constexpr WORD kIcon = 102; // a group icon holding a 16 x 16 .ico file

TEST(IconsTest, LoadImageGivesAnIconOfItsOwnAtTheSizeAsked)
{
    const HINSTANCE module = GetModuleHandleA(nullptr);
    // Without LR_SHARED every load makes a new icon, even from the same resource, and the caller
    // has to destroy it.
    const auto first = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(kIcon), IMAGE_ICON, 16, 16, 0));
    const auto second =
        static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(kIcon), IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    const auto image = Platform::Windowing::IconImageOf(first);
    // The size asked for is kept beside the file's bytes. The file itself is not scaled when it is
    // loaded.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->wanted.cx, 16);
    // The header of an .ico file has six bytes: a reserved word, the type and the number of
    // images, two bytes each. Byte 2 is the low byte of the type.
    ASSERT_GE(image->size, 6u);
    EXPECT_EQ(image->file[2], 1) << "an .ico file whole: type 1 in its header";

    EXPECT_TRUE(DestroyIcon(first));
    EXPECT_FALSE(DestroyIcon(first)) << "gone";
    EXPECT_FALSE(Platform::Windowing::IconImageOf(first));
    // Still succeeds, so destroying the first icon did not touch the second.
    EXPECT_TRUE(DestroyIcon(second));
}

TEST(IconsTest, SharedIconsStay)
{
    const HINSTANCE module = GetModuleHandleA(nullptr);
    const HICON shared = LoadIconA(module, MAKEINTRESOURCEA(kIcon));
    ASSERT_NE(shared, nullptr);
    // The shared load finds the icon LoadIconA made and gives the same handle, so the two calls
    // draw on one store.
    EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(kIcon), IMAGE_ICON, 0, 0, LR_SHARED), shared);
    // Reports success yet leaves the icon in place, as other holders of the handle may still use
    // it.
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_TRUE(Platform::Windowing::IconImageOf(shared)) << "a shared icon is not destroyed";
}

TEST(IconsTest, MissingIconsAndOtherImagesFail)
{
    const HINSTANCE module = GetModuleHandleA(nullptr);
    // No group icon has this id, so the lookup fails. The second call names an icon that exists
    // and fails over the image type, hence the different error.
    EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(101), IMAGE_ICON, 16, 16, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadImageA(module, MAKEINTRESOURCEA(kIcon), IMAGE_BITMAP, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
