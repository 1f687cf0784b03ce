/*
 * Stores the text of an asset and filters it on the way in. SetScript keeps the text whole if the
 * caller allows it or the UTF-8 check passes, and otherwise reduces it to low bytes; it returns
 * true either way.
 */
#include "Runtime/BaseClasses/TextAsset.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

namespace
{
// Overlong forms, surrogates and values past U+10FFFF are not valid.
bool IsValidUTF8(const std::string& text)
{
    size_t i = 0;
    const size_t size = text.size();
    while (i < size)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int follow = 0;
        unsigned minimum = 0;
        unsigned codePoint = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte gives the sequence length and the smallest code point that needs it. C0 80
        // decodes to 0, below 0x80, and is refused as overlong.
        if ((lead & 0xE0) == 0xC0) { follow = 1; codePoint = lead & 0x1F; minimum = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { follow = 2; codePoint = lead & 0x0F; minimum = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { follow = 3; codePoint = lead & 0x07; minimum = 0x10000; }
        else
            return false;
        // i + follow is the last byte of the sequence, so a cut-off character fails before it is
        // read.
        if (i + follow >= size)
            return false;
        for (int k = 1; k <= follow; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}
} // namespace

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

TextAsset::~TextAsset() = default;

bool TextAsset::SetScript(const std::string& text, bool keepInvalidText)
{
    if (keepInvalidText || IsValidUTF8(text))
    {
        m_Script = text;
        return true;
    }
    m_Script.clear();
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 126)
            m_Script.push_back(c);
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    // Static, because the caller receives a reference.
    static const std::string empty;
    return empty;
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
IMPLEMENT_CLASS(TextAsset)
