/*
 * Converts Hash128 values to hex text and back.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/Word.h"

std::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.bytes, sizeof(hash.bytes));
}

Hash128 StringToHash128(const std::string& text)
{
    Hash128 hash;
    // An odd last digit is dropped: 5 characters fill 2 bytes, and the other 14 stay zero.
    size_t count = text.size() / 2;
    if (count > sizeof(hash.bytes))
        count = sizeof(hash.bytes);
    HexStringToBytes(text.data(), count, hash.bytes);
    return hash;
}
