/*
 * Compares, parses, formats, splits and scrambles strings, partly with its own ASCII loops and
 * partly through the C library. Several families funnel into one worker: StrICmp into StrNICmp,
 * the single-character Split into the separator-set one, Format through VFormat into
 * VFormatBuffer, and the XOR text helpers into XORCrypt and the hexadecimal converters. Data at
 * file scope is constant, so no call depends on an earlier one.
 */
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void ToLowerInPlace(std::string& s)
{
    for (char& c : s)
        c = ToLower(c);
}

std::string ToLower(std::string_view s)
{
    std::string out(s);
    ToLowerInPlace(out);
    return out;
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        // Plain char is signed on some platforms and unsigned on others; the cast gives the same
        // order on both.
        const signed char ca = (signed char)ToLower(a[i]);
        const signed char cb = (signed char)ToLower(b[i]);
        if (ca != cb)
            return ca - cb;
        // The characters are equal here, so a zero means that both strings ended; going on would
        // read past their terminators.
        if (ca == 0)
            return 0;
    }
    return 0;
}

int StrICmp(const char* a, const char* b)
{
    // The largest size_t stands for no limit, so a difference or the shared terminator ends the
    // comparison.
    return StrNICmp(a, b, (size_t)-1);
}

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const signed char ca = (signed char)*a;
        const signed char cb = (signed char)*b;
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    return StrNICmp(text, prefix, std::strlen(prefix)) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test comes first because a longer suffix would wrap the unsigned subtraction and
    // make substr throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool EndsWithCaseInsensitive(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const size_t start = text.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (ToLower(text[start + i]) != ToLower(suffix[i]))
            return false;
    return true;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsStringNumber(const char* s)
{
    // One flag covers both '.' and ',', so "1.,2" fails at the comma. The digit flag rejects a
    // lone sign, a lone point and empty text.
    bool digit = false, separator = false;
    for (size_t i = 0; s[i] != 0; ++i)
    {
        const char c = s[i];
        if (IsDigit(c))
            digit = true;
        else if ((c == '+' || c == '-') && i == 0)
            continue;
        else if ((c == '.' || c == ',') && !separator)
            separator = true;
        else
            return false;
    }
    return digit;
}

static std::string FormatSmall(const char* format, ...) __attribute__((format(printf, 1, 2)));
static std::string FormatSmall(const char* format, ...)
{
    char buffer[255];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

std::string IntToString(int value) { return FormatSmall("%i", value); }
std::string UnsignedIntToString(unsigned value) { return FormatSmall("%u", value); }
std::string Int64ToString(int64_t value) { return FormatSmall("%lli", (long long)value); }
std::string UnsignedInt64ToString(uint64_t value) { return FormatSmall("%llu", (unsigned long long)value); }
std::string DoubleToString(double value) { return FormatSmall("%f", value); }

std::string FloatToString(float value, const char* format)
{
    // Infinities and NaN are caught before printf, which has its own spellings for them. NaN fails
    // both comparisons below, so it needs its own test.
    if (std::isnan(value))
        return "NaN";
    if (value <= -INFINITY)
        return "-Infinity";
    if (value >= INFINITY)
        return "Infinity";
    char buffer[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, sizeof(buffer), format, value);
#pragma GCC diagnostic pop
    return buffer;
}

static const char kHexDigits[] = "0123456789abcdef";

void BytesToHexString(const void* data, size_t length, char* output)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
    {
        // High half first: 0x7B gives '7', then 'b'. The bytes are unsigned, so the shift cannot
        // produce a negative index.
        output[2 * i] = kHexDigits[bytes[i] >> 4];
        output[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}

std::string BytesToHexString(const void* data, size_t length)
{
    std::string out(length * 2, '\0');
    BytesToHexString(data, length, out.data());
    return out;
}

std::string SHA1ToString(const unsigned char hash[20]) { return BytesToHexString(hash, 20); }
std::string MD5ToString(const unsigned char hash[16]) { return BytesToHexString(hash, 16); }

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static int HexValue(char c)
{
    // Turning -1 into 0 keeps a bad character from setting every bit of the combined byte.
    const int value = HexDigitValue(c);
    return value < 0 ? 0 : value;
}

void HexStringToBytes(const char* text, size_t byteCount, void* output)
{
    unsigned char* bytes = static_cast<unsigned char*>(output);
    // "7B" gives 7 << 4 = 112 plus 11, which is 123. No terminator is looked for, so the text must
    // really hold 2 * byteCount characters.
    for (size_t i = 0; i < byteCount; ++i)
        bytes[i] = (unsigned char)((HexValue(text[2 * i]) << 4) | HexValue(text[2 * i + 1]));
}

std::string FormatBytes(int64_t n)
{
    if (n < 0)
        return "Unknown";
    // Each larger unit takes over at half of its size: 512 bytes become 0.5 KB and 524288 become
    // 0.5 MB.
    if (n <= 511)
        return Format("%lld B", (long long)n);
    if (n <= 524287)
        return Format("%01.1f KB", (double)n / 1024.0);
    if (n <= 536870911)
        return Format("%01.1f MB", (double)(n / 1024) / 1024.0);
    // The integer division drops the part below a whole megabyte: 3221225472 / 1048576 is 3072,
    // and 3072 / 1024.0 prints as 3.00.
    return Format("%01.2f GB", (double)(n / 1048576) / 1024.0);
}

int StringToInt(const char* s)
{
    // More lenient than TryStringToInt: parsing stops at the first character that does not fit,
    // and text without a number gives 0.
    return (int)std::strtol(s, nullptr, 10);
}

bool TryStringToInt(const std::string& text, int& value)
{
    // strtol sets errno on overflow but never clears it, so an older error would look like a
    // failure of this call.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // An end at the start means that no digits were read. The int limits matter where long has 64
    // bits: 2147483648 then parses without an error and is rejected only here.
    if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = int(parsed);
    return true;
}

float SimpleStringToFloat(const char* text, int* outLength)
{
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    double value = 0.0;
    while (IsDigit(*p))
        value = value * 10.0 + (*p++ - '0');
    if (*p == '.')
    {
        ++p;
        // Each place after the point weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 *
        // 0.01.
        double weight = 0.1;
        while (IsDigit(*p))
        {
            value += (*p++ - '0') * weight;
            weight *= 0.1;
        }
    }
    if (outLength)
        *outLength = (int)(p - text);
    return (float)(negative ? -value : value);
}

// Walks the text once with i as the cursor: a major number of one or two digits, two optional
// one-digit parts, a stage letter and up to three build digits. Each decimal digit gets its own
// hexadecimal digit, so "5.2.1f3" becomes 5 << 24, 2 << 20, 1 << 16, 0x8000 and 3, which is
// 0x05218003.
uint32_t GetNumericVersion(const char* v)
{
    if (v[0] == 0)
        return 0;
    size_t i = 0;
    unsigned major = (unsigned)(v[i++] - '0');
    if (IsDigit(v[i]))
        major = major * 10 + (unsigned)(v[i++] - '0');
    unsigned parts[2] = {0, 0};
    for (unsigned& part : parts)
    {
        // A missing part stays 0 and leaves i in place. Checking the character after the dot keeps
        // i += 2 from jumping over the terminator.
        if (v[i] == '.' && v[i + 1] != 0)
        {
            part = (unsigned)(v[i + 1] - '0');
            i += 2;
        }
    }
    uint32_t stage = 0x8000;
    unsigned number = 0;
    if (v[i] != 0)
    {
        switch (ToLower(v[i++]))
        {
            case 'd': stage = 0x2000; break;
            case 'a': stage = 0x4000; break;
            case 'b': stage = 0x6000; break;
            case 'f':
            case 'r': stage = 0x8000; break;
            case 'p': stage = 0xA000; break;
            default: stage = 0; break;
        }
        // Three digits are as many as fit in the twelve bits below the stage; "b12" ends in
        // 0x6012.
        for (int k = 0; k < 3 && IsDigit(v[i]); ++k)
            number = number * 10 + (unsigned)(v[i++] - '0');
    }
    return (((major / 10) % 10) << 28) | ((major % 10) << 24) | ((parts[0] % 10) << 20) |
           ((parts[1] % 10) << 16) | stage | (((number / 100) % 10) << 8) | (((number / 10) % 10) << 4) |
           (number % 10);
}

static const size_t kFormatBufferSize = 10240;

void VFormatBuffer(char* buffer, size_t size, const char* format, va_list args)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(buffer, size, format, args);
#pragma GCC diagnostic pop
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    VFormatBuffer(buffer, sizeof(buffer), format, args);
    return buffer;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = VFormat(format, args);
    va_end(args);
    return out;
}

std::string Append(std::string_view a, std::string_view b)
{
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

std::string Trim(std::string_view text, std::string_view characters)
{
    const size_t first = text.find_first_not_of(characters);
    // Empty text and text made only of trimmed characters end here, so the search for the last
    // kept character below cannot fail.
    if (first == std::string_view::npos)
        return std::string();
    const size_t last = text.find_last_not_of(characters);
    return std::string(text.substr(first, last - first + 1));
}

void Split(std::string_view text, const char* separators, std::vector<std::string>& out)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        // Two neighbouring separators, or one at the start, give end == start, and no empty piece
        // is stored.
        if (end > start)
            out.emplace_back(text.substr(start, end - start));
        // With no separator left, end is the text size, so this step also ends the loop.
        start = end + 1;
    }
}

void Split(std::string_view text, char separator, std::vector<std::string>& out)
{
    const char separators[2] = {separator, 0};
    Split(text, separators, out);
}

void EncodeStringWithNewlines(std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
    {
        switch (c)
        {
        // The backslash needs an escape of its own, or a backslash followed by the letter n would
        // decode to a line feed.
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    s.swap(out);
}

void DecodeStringWithNewlines(std::string& s)
{
    if (s.find('\\') == std::string::npos)
        return;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        // next stays 0 unless a backslash has a character after it. Ordinary characters, unknown
        // escapes and a trailing backslash thus all end up copied unchanged.
        const char next = s[i] == '\\' && i + 1 < s.size() ? s[i + 1] : 0;
        const char decoded = next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next == '\\' ? '\\' : 0;
        if (decoded != 0)
        {
            out += decoded;
            // The second character is used up too; otherwise the second half of an escaped
            // backslash could start another escape.
            ++i;
        }
        else
            out += s[i];
    }
    s.swap(out);
}

void XORCrypt(const void* input, size_t length, const std::string& key, void* output)
{
    const unsigned char* in = static_cast<const unsigned char*>(input);
    unsigned char* out = static_cast<unsigned char*>(output);
    // The mask is the key byte plus the position, cut to eight bits: with key "key", index 3 uses
    // 'k' + 3 = 110. It depends only on key and index, so a second pass with the same key restores
    // the input. An empty key copies the bytes unchanged.
    for (size_t i = 0; i < length; ++i)
        out[i] = key.empty() ? in[i] : (unsigned char)(in[i] ^ (unsigned char)(key[i % key.size()] + i));
}

std::string XOREncryptToHexString(const std::string& text, const std::string& key)
{
    std::string scrambled(text.size(), '\0');
    XORCrypt(text.data(), text.size(), key, scrambled.data());
    // Scrambled bytes can take any value, zero included, so they leave as hexadecimal text.
    return BytesToHexString(scrambled.data(), scrambled.size());
}

std::string XORDecryptFromHexString(const std::string& hex, const std::string& key)
{
    std::string bytes(hex.size() / 2, '\0');
    HexStringToBytes(hex.data(), bytes.size(), bytes.data());
    std::string out(bytes.size(), '\0');
    XORCrypt(bytes.data(), bytes.size(), key, out.data());
    return out;
}

void replace_string(std::string& text, const std::string& search, const std::string& replacement, size_t start)
{
    // An empty search is found at every position, so the loop below would never end.
    if (search.empty())
        return;
    while ((start = text.find(search, start)) != std::string::npos)
    {
        text.replace(start, search.size(), replacement);
        // Continuing behind the inserted text keeps a replacement that contains the search, such
        // as "a" to "aa", from being matched again without end.
        start += replacement.size();
    }
}
