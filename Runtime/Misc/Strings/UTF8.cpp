/*
 * Converts text between UTF-8 and UTF-16 one character at a time. The pointer-pair functions do
 * the work: each round checks that a character is complete, legal and fits the target before
 * writing it, and on a stop both pointers are left at the boundary of the last finished character.
 * The convenience overloads wrap them in layers: the container versions size their output for the
 * worst case, call the raw-buffer versions, and then shrink the output to the count reported. No
 * state is kept between calls.
 */
#include "Runtime/Misc/Strings/UTF8.h"

namespace
{
// Trailing bytes after each lead byte. 0x80-0xBF are not lead bytes: they are
// counted as single bytes here and refused by IsLegalUTF8.
const char trailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
};

// Subtracted after accumulating a sequence: removes the lead-byte marks and
// the 0x80 of every trailing byte in one step.
const UTF32 offsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                  0x03C82080u, 0xFA082080u, 0x82082080u};

// Lead-byte marks for sequences of 1 to 4 bytes.
const UTF8 firstByteMark[4] = {0x00, 0xC0, 0xE0, 0xF0};

const UTF32 kReplacementChar = 0xFFFD;
const UTF32 kMaxBMP = 0xFFFF;
const UTF32 kMaxUTF16 = 0x10FFFF;
const UTF32 kSurrogateHighStart = 0xD800;
const UTF32 kSurrogateHighEnd = 0xDBFF;
const UTF32 kSurrogateLowStart = 0xDC00;
const UTF32 kSurrogateLowEnd = 0xDFFF;

// `length` bytes from `source` are known to be inside the source.
bool IsLegalUTF8(const UTF8* source, int length)
{
    // The length comes from the lead byte alone, and lead bytes that announce five or six bytes
    // are not valid in UTF-8.
    if (length > 4)
        return false;
    const UTF8 lead = source[0];
    // 0x80 to 0xBF can only be trailing bytes, 0xC0 and 0xC1 could only start overlong forms of
    // ASCII, and anything above 0xF4 would pass U+10FFFF.
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4))
        return false;
    for (int i = 1; i < length; ++i)
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    if (length >= 2)
    {
        // Refuse overlong forms, encoded surrogates and code points past U+10FFFF.
        const UTF8 second = source[1];
        // For example, E0 80 80 would be an overlong zero, ED A0 80 would encode the surrogate
        // D800, and F4 90 80 80 would be U+110000.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
            return false;
    }
    return true;
}
}  // namespace

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
        const int extraBytes = trailingBytesForUTF8[*source];
        // Tested before IsLegalUTF8, which reads every byte of the sequence and would otherwise
        // run past the end. With only E2 82 left, extraBytes is 2 and 2 bytes remain, so the
        // sequence is reported as cut off.
        if (extraBytes >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extraBytes + 1))
        {
            result = sourceIllegal;
            break;
        }

        UTF32 ch = 0;
        for (int i = 0; i <= extraBytes; ++i)
        {
            if (i != 0)
                ch <<= 6;
            ch += source[i];
        }
        // For E2 82 AC the loop accumulates 0xE412C, marks included; subtracting 0xE2080 leaves
        // 0x20AC, the euro sign.
        ch -= offsetsFromUTF8[extraBytes];

        if (ch > kMaxBMP && ch <= kMaxUTF16)
        {
            // A surrogate pair is written whole or not at all, so the target never ends in half a
            // character.
            if (targetEnd - target < 2)
            {
                result = targetExhausted;
                break;
            }
            // U+1F600 becomes 0xF600 here. Its upper bits, 0x3D, give D83D and its lower ten bits,
            // 0x200, give DE00.
            ch -= 0x10000;
            *target++ = UTF16(kSurrogateHighStart + (ch >> 10));
            *target++ = UTF16(kSurrogateLowStart + (ch & 0x3FF));
        }
        else
        {
            if (target >= targetEnd)
            {
                result = targetExhausted;
                break;
            }
            if ((ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd) || ch > kMaxUTF16)
            {
                if (flags == strictConversion)
                {
                    result = sourceIllegal;
                    break;
                }
                ch = kReplacementChar;
            }
            *target++ = UTF16(ch);
        }
        // Advanced only once the character is written, so each break above leaves source at the
        // start of the character that was not converted.
        source += extraBytes + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd)
    {
        // Kept because source moves on before the character is known to be convertible; the error
        // exits go back to it.
        const UTF16* unitStart = source;
        UTF32 ch = *source++;
        if (ch >= kSurrogateHighStart && ch <= kSurrogateHighEnd)
        {
            // A high surrogate that ends the source is written as its own value.
            if (source < sourceEnd)
            {
                // Only peeked at: if it is not a low surrogate, lenient mode writes the high one
                // as a three-byte value and handles this unit in the next round.
                const UTF32 low = *source;
                if (low >= kSurrogateLowStart && low <= kSurrogateLowEnd)
                {
                    // D83D and DE00 give 0xF400 + 0x200 + 0x10000, which is U+1F600.
                    ch = ((ch - kSurrogateHighStart) << 10) + (low - kSurrogateLowStart) + 0x10000;
                    ++source;
                }
                else if (flags == strictConversion)
                {
                    source = unitStart;
                    result = sourceIllegal;
                    break;
                }
            }
        }
        else if (flags == strictConversion && ch >= kSurrogateLowStart && ch <= kSurrogateLowEnd)
        {
            source = unitStart;
            result = sourceIllegal;
            break;
        }

        const int byteCount = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (targetEnd - target < byteCount)
        {
            source = unitStart;
            result = targetExhausted;
            break;
        }
        // Filled from the back because the lowest six bits come off first. U+20AC yields AC, then
        // 82, and the remaining 2 joins the mark 0xE0 as E2.
        for (int i = byteCount - 1; i > 0; --i)
        {
            target[i] = UTF8(0x80 | (ch & 0x3F));
            ch >>= 6;
        }
        target[0] = UTF8(ch | firstByteMark[byteCount - 1]);
        target += byteCount;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8toUTF16(const char* utf8, int byteCount, UTF16* utf16, int& outUnitCount)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8);
    UTF16* target = utf16;
    const ConversionResult result =
        ConvertUTF8toUTF16(&source, source + (byteCount > 0 ? byteCount : 0), &target,
                           utf16 + (byteCount > 0 ? byteCount : 0), lenientConversion);
    // Only an illegal sequence fails the call. A cut-off sequence still counts as success, with
    // the units before it kept.
    if (result == sourceIllegal)
    {
        outUnitCount = 0;
        return false;
    }
    outUnitCount = int(target - utf16);
    return true;
}

bool ConvertUTF8toUTF16(const std::string& utf8, UTF16Array& utf16)
{
    // One unit per byte is the most any UTF-8 text needs; the resize after the conversion trims
    // the rest, down to empty on failure.
    utf16.resize(utf8.size());
    int unitCount = 0;
    const bool ok = ConvertUTF8toUTF16(utf8.data(), int(utf8.size()), utf16.data(), unitCount);
    utf16.resize(unitCount);
    return ok;
}

bool ConvertUTF16toUTF8(const UTF16* utf16, int unitCount, char* utf8, int& outByteCount)
{
    const int count = unitCount > 0 ? unitCount : 0;
    const UTF16* source = utf16;
    UTF8* begin = reinterpret_cast<UTF8*>(utf8);
    UTF8* target = begin;
    // The result can be ignored: lenient conversion does not report illegal input, and four bytes
    // per unit exceed the three that a single unit can need.
    ConvertUTF16toUTF8(&source, utf16 + count, &target, begin + 4 * count, lenientConversion);
    outByteCount = int(target - begin);
    return true;
}

bool ConvertUTF16toUTF8(const UTF16Array& utf16, std::string& utf8)
{
    utf8.resize(utf16.size() * 4);
    int byteCount = 0;
    const bool ok = ConvertUTF16toUTF8(utf16.data(), int(utf16.size()), utf8.data(), byteCount);
    utf8.resize(byteCount);
    return ok;
}

bool ConvertUTF16toUTF8(UTF16 unit, std::string& utf8)
{
    // Holds the four bytes the called overload requires for one unit, plus the terminator.
    char buffer[5];
    int byteCount = 0;
    ConvertUTF16toUTF8(&unit, 1, buffer, byteCount);
    buffer[byteCount] = '\0';
    utf8 = buffer;
    return true;
}
