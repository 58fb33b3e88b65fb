// Questions about the system and the user.
#pragma once

// True when the process runs on 64-bit Windows: kernel32 offers GetNativeSystemInfo
// and IsWow64Process reports the process as a 32-bit one under 64-bit Windows.
// Both are looked up anew at each call.
bool Is64BitWindows();

// The caller's token is a member of the built-in Administrators group.
bool IsUserAdmin();
// The user's LOCALE_ITIME setting reads "1".
bool Is24HourClock();
// False for the geographical locations 24 and 244; true for every other one and when
// the location can't be read.
bool CheckUserGeoLocation();
