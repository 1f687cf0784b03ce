/*
 * Reads typed lines from a file and writes them back by replacing the file as a whole. Parsing
 * keeps the raw text of each line beside its decoded entry, so a caller can rewrite the file
 * without altering lines it does not understand. Both write functions end in the same
 * temporary-file path.
 */
#include "Runtime/File/TypedLineFile.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <fcntl.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

TypedLineFileContents ReadTypedLineFileContents(const std::string& path)
{
    TypedLineFileContents contents;
    std::string text;
    if (path.empty() || !IsFileCreated(path))
        return contents;
    // Set before the read, so a caller can tell a missing file from one it could not read and must
    // not replace.
    contents.exists = true;
    if (!ReadStringFromFile(&text, path))
        return contents;
    contents.readable = true;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // The last line may lack a line feed; it then runs to the end, and `start` passes the size
        // and ends the loop.
        if (end == std::string::npos)
            end = text.size();
        TypedLineFileLine line;
        line.text = text.substr(start, end - start);
        start = end + 1;
        if (line.text.empty())
            continue;
        const size_t tab1 = line.text.find('\t');
        // Searching on from npos + 1 would wrap round to position 0, so npos is passed along.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.text.find('\t', tab1 + 1);
        // For "s<TAB>key<TAB>v" the tabs are at 1 and 5, so the key is the 3 characters from
        // position 2.
        if (tab1 == 1 && tab2 != std::string::npos)
        {
            line.typed = true;
            line.entry = {line.text[0], line.text.substr(2, tab2 - 2), line.text.substr(tab2 + 1)};
            // Decoded after the split, so an escaped tab is never taken for a separator.
            DecodeStringWithNewlines(line.entry.key);
            DecodeStringWithNewlines(line.entry.value);
        }
        contents.lines.push_back(std::move(line));
    }
    return contents;
}

std::vector<TypedLine> ReadTypedLineFile(const std::string& path)
{
    std::vector<TypedLine> lines;
    for (TypedLineFileLine& line : ReadTypedLineFileContents(path).lines)
        if (line.typed)
            lines.push_back(std::move(line.entry));
    return lines;
}

std::string EncodeTypedLine(const TypedLine& line)
{
    std::string key = line.key, value = line.value;
    EncodeStringWithNewlines(key);
    EncodeStringWithNewlines(value);
    return std::string(1, line.type) + "\t" + key + "\t" + value;
}

bool WriteTypedLineFileAtomically(const std::string& path, const std::vector<TypedLine>& lines, int mode)
{
    std::string text;
    for (const TypedLine& line : lines)
        text += EncodeTypedLine(line) + "\n";
    return WriteTextFileAtomically(path, text, mode);
}

bool WriteTextFileAtomically(const std::string& path, const std::string& text, int mode)
{
    if (path.empty() || !CreateDirectoryRecursive(DeleteLastPathNameComponent(path)))
        return false;
    // A temporary file of its own for every write, beside the target so that
    // the rename stays atomic: two processes saving the same file at once
    // then never share a half-written file, and the last rename wins whole.
    std::string temp = path + ".XXXXXX";
    // The call fills in the X's within `temp`, which then names the file to rename or remove.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode_t(mode)) == 0;
    // A write may take fewer bytes than asked; the loop goes on from `done`.
    for (size_t done = 0; ok && done < text.size();)
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    // Synced before the rename, so the target name does not come to refer to unsaved content.
    ok = ok && fsync(fd) == 0;
    // The close comes first in the expression so that it also runs after a failure.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}
