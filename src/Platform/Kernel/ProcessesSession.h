// The processes of this stand-in session: those that share its kernel-object folder.
// Snapshots list only these, and only these can be opened, so no test can end a
// process it did not start.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Platform {

// This process, the processes recorded in the session folder, and the user's
// processes that started with the same GLIMM_OBJECTS_DIR (with none set: the user's
// processes that started without it). Only running processes, by id, each with the
// image name its starter recorded (empty when none did).
std::map<int, std::string> SessionProcesses();
bool IsSessionProcess(int pid);

// True when a process started with this environment ("NAME=value" entries) belongs
// to this process's session.
bool JoinsThisSession(const std::vector<std::string>& environment);

} // namespace Platform
