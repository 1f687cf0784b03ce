#pragma once
// Where a record-and-replay run may write. The run's folder comes from a file
// in the user's folder, so it is confined to one root folder: a relative name
// is taken below the root, "." and ".." are resolved by name, and folders
// that already exist are resolved through their symbolic links as well.

#include <string>

// True, with the absolute folder in `folder`, when `requested` names the root
// or a folder inside it; false for anything else (and for an empty root).
bool ConfineReproductionFolder(const std::string& requested, const std::string& root, std::string& folder);

// Whether a run may write (and truncate) the file: it does not exist yet, or
// it is a regular file and not a symbolic link to somewhere else.
bool IsWritableReproductionFile(const std::string& path);
