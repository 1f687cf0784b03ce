/*
 * Copies a URL byte by byte, replacing unacceptable bytes with "%" and two uppercase hexadecimal
 * digits.
 */
#include "Runtime/Export/WWW/WWWURLEscape.h"

#include <cctype>

namespace
{
bool IsHexDigit(char c)
{
    return std::isxdigit((unsigned char)c) != 0;
}
} // namespace

std::string EscapeURLForRequest(const std::string& url)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i)
    {
        const unsigned char c = (unsigned char)url[i];
        // Both digits must lie inside the string: "a%4" ends too early and becomes "a%254", while
        // "a%41" passes unchanged.
        const bool startsEscape = c == '%' && i + 2 < url.size() && IsHexDigit(url[i + 1]) && IsHexDigit(url[i + 2]);
        if (c > 0x20 && c < 0x7f && (c != '%' || startsEscape))
        {
            escaped.push_back(char(c));
            continue;
        }
        // High nibble first: a space, 0x20, becomes "%20".
        escaped.push_back('%');
        escaped.push_back(kHex[c >> 4]);
        escaped.push_back(kHex[c & 0xf]);
    }
    return escaped;
}
