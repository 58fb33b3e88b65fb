// The OpenGL rendering backend of the reference device.
#pragma once

#include "Platform/D3D9/D3D9RenderBackend.h"

#include <memory>

namespace Platform {

// A gl backend, or null when no OpenGL 4.5 context can be made.
std::unique_ptr<RenderBackend> CreateGLBackend();
// Why the last CreateGLBackend returned null.
const char* GLBackendFailureReason();
// Starts making the GL context early, on a thread of its own.
void StartGLBackend();

} // namespace Platform
