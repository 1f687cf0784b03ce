#include "Runtime/BaseClasses/TextAsset.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

namespace
{
bool IsValidUTF8(const std::string& text)
{
    const size_t n = text.size();
    for (size_t i = 0; i < n;)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        if (extra == 4 || n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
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
    static const std::string empty;
    return empty;
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
IMPLEMENT_CLASS(TextAsset)
