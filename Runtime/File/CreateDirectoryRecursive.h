#pragma once
#include <string>

// Creates the folder and every missing parent. True when the folder exists
// afterwards; false when a regular file is in the way or no parent is left.
bool CreateDirectoryRecursive(const std::string& path);
