// What the screen shows, saved as a JPEG file. The screenshot hot key saves under
// the next free numbered name in the user's pictures folder; testing mode names its
// files itself. Every failure throws a standard exception whose text begins
// "Function \"Screenshot\": "; the caller decides what a missing shot means.
#pragma once

#include "Platform/D3D9.h"

#include <string>

// Saves the front buffer of the device's head for that adapter (head 0 unless the
// device drives several heads) at the adapter's display-mode size. path names the
// file; when it is null, NextScreenshotPath(baseName) does. Throws
// std::invalid_argument for a null device and std::runtime_error when the surface
// cannot be made, the front buffer cannot be read or the file cannot be written;
// nothing it took stays referenced.
void Screenshot(UINT adapter, bool multiHead, IDirect3DDevice9* device, const char* baseName,
                const char* path);

// The first free name "<pictures folder>\<base name> Screenshot NN.jpg", counting
// from 01 (at least two digits); the pictures folder is "C:\" when the user has
// none. After 999 taken names, number 999 is used again.
std::string NextScreenshotPath(const std::string& baseName);

// For writers of screenshot files: throws std::runtime_error "Could not write all
// data" for that path.
[[noreturn]] void ScreenshotWriteError(const char* path);
