#pragma once
// The engine's small string toolbox. Case handling is ASCII only: 'A'..'Z'
// map to 'a'..'z' and every other byte is left alone, whatever the locale.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }
void ToLowerInPlace(std::string& s);
std::string ToLower(std::string_view s);

// 0 when equal, else the difference of the first differing (mapped) characters
// taken as signed chars, so bytes above 0x7F sort below ASCII.
int StrICmp(const char* a, const char* b);
int StrNICmp(const char* a, const char* b, size_t n);
int StrCmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()); }

// Replaces every occurrence from start on, continuing after each replacement
// (an empty search replaces nothing).
void replace_string(std::string& text, const std::string& search, const std::string& replacement, size_t start);

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool EndsWithCaseInsensitive(std::string_view text, std::string_view suffix);

// Optional sign, digits, at most one '.' or ',', at least one digit.
bool IsStringNumber(const char* s);
inline bool IsStringNumber(const std::string& s) { return IsStringNumber(s.c_str()); }

std::string IntToString(int value);
std::string UnsignedIntToString(unsigned value);
std::string Int64ToString(int64_t value);
std::string UnsignedInt64ToString(uint64_t value);
std::string DoubleToString(double value);
// "NaN", "-Infinity", "Infinity", else the value in the caller's printf format.
std::string FloatToString(float value, const char* format = "%f");

std::string SHA1ToString(const unsigned char hash[20]);
std::string MD5ToString(const unsigned char hash[16]);
std::string BytesToHexString(const void* data, size_t length);
// Writes 2 * length characters, no terminator.
void BytesToHexString(const void* data, size_t length, char* output);
// Reads 2 * byteCount characters; digits and letters of either case (any
// other character reads as 0).
void HexStringToBytes(const char* text, size_t byteCount, void* output);
// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c);

// "Unknown", "%lld B", "%01.1f KB", "%01.1f MB" or "%01.2f GB".
std::string FormatBytes(int64_t bytes);

int StringToInt(const char* s);
// A whole decimal number that fits an int, nothing before or after it; false
// (value untouched) for anything else.
bool TryStringToInt(const std::string& text, int& value);
// Sign, digits, optional '.' and digits; no exponent, no leading spaces.
// Writes the number of characters consumed when outLength is given.
float SimpleStringToFloat(const char* text, int* outLength = nullptr);
// Packs "5.2.1f3" into 0x05218003, a code that compares in version order.
uint32_t GetNumericVersion(const char* version);
inline uint32_t GetNumericVersion(const std::string& v) { return GetNumericVersion(v.c_str()); }

// printf-style into a 10240-byte buffer; longer results are cut to 10239 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);
void VFormatBuffer(char* buffer, size_t size, const char* format, va_list args);

std::string Append(std::string_view a, std::string_view b);

std::string Trim(std::string_view text, std::string_view characters = " \t");
void Split(std::string_view text, char separator, std::vector<std::string>& out);
void Split(std::string_view text, const char* separators, std::vector<std::string>& out);

// '\' -> "\\", line feed -> "\n", carriage return -> "\r" and tab -> "\t", so
// that the text holds no line break or tab of its own; the decoder reverses it
// and leaves any other backslash as it is.
void EncodeStringWithNewlines(std::string& s);
void DecodeStringWithNewlines(std::string& s);

// A repeating-key XOR scrambler. It is obfuscation, not encryption: anyone can
// undo it, so never use it to protect stored data or secrets.
void XORCrypt(const void* input, size_t length, const std::string& key, void* output);
std::string XOREncryptToHexString(const std::string& text, const std::string& key);
std::string XORDecryptFromHexString(const std::string& hex, const std::string& key);
