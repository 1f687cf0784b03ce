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

// The whole file for a writer that keeps what it does not understand: every
// non-empty line as it was, with its entry where it has the typed form.
struct TypedLineFileLine
{
    std::string text; // without its line break
    bool typed = false;
    TypedLine entry{};
};
struct TypedLineFileContents
{
    bool exists = false;
    bool readable = false;
    std::vector<TypedLineFileLine> lines;
};
TypedLineFileContents ReadTypedLineFileContents(const std::string& path);

// An entry's line, without its line break.
std::string EncodeTypedLine(const TypedLine& line);
// The text as the file's whole content, written as WriteTypedLineFileAtomically writes.
bool WriteTextFileAtomically(const std::string& path, const std::string& text, int mode);
