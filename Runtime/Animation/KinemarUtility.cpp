/*
 * Builds and takes apart names of animation assets, and files texts under their CRC-32 keys so
 * that a key can be turned back into its text.
 */
#include "Runtime/Animation/KinemarUtility.h"

#include <cstring>
#include "Runtime/kinemar/generic/crc32.h"

std::string BuildTransitionName(const std::string& from, const std::string& to)
{
    return from + " -> " + to;
}

std::string FileName(const std::string& path)
{
    std::string text = path;
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text.size() > 1 && text[0] == '/' && text[1] != '/')
        text.erase(0, 1);
    const size_t slash = text.rfind('/');
    // A path that ends in a slash gives an empty name.
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string FileNameNoExt(const std::string& path)
{
    const std::string name = FileName(path);
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "walk.fbx.anim" gives "walk.fbx", and ".anim" gives an empty
    // name.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::uint32_t ProccessString(TOSVector& tos, const std::string& text)
{
    kinemar::crc32 crc;
    crc.process_bytes(text.c_str(), std::strlen(text.c_str()));
    const std::uint32_t key = crc.checksum();
    tos.emplace(key, text);
    return key;
}

std::string FindString(const TOSVector& tos, std::uint32_t key)
{
    const TOSVector::const_iterator found = tos.find(key);
    return found != tos.end() ? found->second : std::string();
}
