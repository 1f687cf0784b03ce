#pragma once
// A small text store of typed entries, one "<type><TAB><key><TAB><value>" line
// each, with tabs, line breaks and backslashes in keys and values escaped
// (older files escaped only line feeds and backslashes; they read the same).
// Used by the preference files, which must never be left torn: each write goes
// to a temporary file of its own that is synced and then renamed over the old
// one.

#include <string>
#include <vector>

struct TypedLine
{
    char type;
    std::string key;
    std::string value;
};

// The entries of the file in file order; a missing file gives none, a broken
// line (no one-character type, fewer than two tabs) is skipped.
std::vector<TypedLine> ReadTypedLineFile(const std::string& path);

// Creates the file's folder when needed; false when anything failed, in which
// case the old file is left as it was. `mode` is the new file's permissions.
bool WriteTypedLineFileAtomically(const std::string& path, const std::vector<TypedLine>& lines, int mode);
