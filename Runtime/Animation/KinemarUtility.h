#pragma once
// Small text helpers of the animation assets: transition names, file names,
// and the tables of strings that turn CRC-32 keys back into the texts they
// were made from.
#include <cstdint>
#include <map>
#include <string>

// The table of strings: CRC-32 of a text -> the text.
typedef std::map<std::uint32_t, std::string> TOSVector;

// "from -> to".
std::string BuildTransitionName(const std::string& from, const std::string& to);
// The last component of a path written with "/" or "\".
std::string FileName(const std::string& path);
// FileName without its extension (cut before the last ".").
std::string FileNameNoExt(const std::string& path);
// The CRC-32 of the text up to its first zero byte, entered into the table
// when its key is absent (an entry of the key keeps its text).
std::uint32_t ProccessString(TOSVector& tos, const std::string& text);
// The text of the key, "" when the table has none.
std::string FindString(const TOSVector& tos, std::uint32_t key);
