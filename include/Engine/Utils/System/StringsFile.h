// Text lists read through the main storage.
#pragma once

#include <string>
#include <vector>

// The items of the file, split at every run of "\n" and "\r"; a separator at the
// start or the end gives one empty item there. A missing or empty file is logged
// and gives an empty list.
std::vector<std::string> LoadStringsFile(const char* name);
// The same into list (which is cleared first).
void LoadStringsFile(const char* name, std::vector<std::string>& list);

// The splitting rule of LoadStringsFile.
std::vector<std::string> SplitStringsFileText(const std::string& text);
