#include "Runtime/File/TypedLineFile.h"

#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <fcntl.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::vector<TypedLine> ReadTypedLineFile(const std::string& path)
{
    std::vector<TypedLine> lines;
    std::string text;
    if (path.empty() || !IsFileCreated(path) || !ReadStringFromFile(&text, path))
        return lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t tab1 = line.find('\t');
        const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab1 != 1 || tab2 == std::string::npos)
            continue;
        TypedLine entry{line[0], line.substr(2, tab2 - 2), line.substr(tab2 + 1)};
        DecodeStringWithNewlines(entry.key);
        DecodeStringWithNewlines(entry.value);
        lines.push_back(std::move(entry));
    }
    return lines;
}

bool WriteTypedLineFileAtomically(const std::string& path, const std::vector<TypedLine>& lines, int mode)
{
    if (path.empty() || !CreateDirectoryRecursive(DeleteLastPathNameComponent(path)))
        return false;
    std::string text;
    for (const TypedLine& line : lines)
    {
        std::string key = line.key, value = line.value;
        EncodeStringWithNewlines(key);
        EncodeStringWithNewlines(value);
        text += std::string(1, line.type) + "\t" + key + "\t" + value + "\n";
    }
    // A temporary file of its own for every write, beside the target so that
    // the rename stays atomic: two processes saving the same file at once
    // then never share a half-written file, and the last rename wins whole.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode_t(mode)) == 0;
    for (size_t done = 0; ok && done < text.size();)
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}
