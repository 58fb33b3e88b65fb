// The processes of this stand-in session: those that share its kernel-object folder.
// Snapshots list only these, and only these can be opened, so no test can end a
// process it did not start.
#pragma once

#include <vector>

namespace Platform {

// This process, the processes that recorded themselves in the session folder, and
// the user's processes that started with the same GLIMM_OBJECTS_DIR (with none set:
// the user's processes that started without it). Only running processes.
std::vector<int> SessionProcessIds();
bool IsSessionProcess(int pid);

} // namespace Platform
