/*
 * Stores a text or byte payload, filters what is set from code and serializes it after the asset's
 * base data. SetScript consults IsValidUTF8Text and keeps the text whole or reduced to its low
 * bytes. Data that arrives through Transfer is not checked, so m_Script may hold bytes that are
 * not valid UTF-8.
 */
#include "Runtime/Mono/TextAsset.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
TextAsset::~TextAsset() {}

bool IsValidUTF8Text(const std::string& text)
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
        // The lead byte gives the number of following bytes, its own payload bits and the smallest
        // code point that needs this length. E2 82 AC starts as 2, becomes 0x82, then 0x20AC,
        // which is above 0x800 and passes.
        if ((lead & 0xE0) == 0xC0) { follow = 1; codePoint = lead & 0x1F; minimum = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { follow = 2; codePoint = lead & 0x0F; minimum = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { follow = 3; codePoint = lead & 0x07; minimum = 0x10000; }
        else
            return false;
        // The last byte needed is at i + follow, so a sequence cut off by the end of the text is
        // invalid.
        if (i + follow >= size)
            return false;
        for (int k = 1; k <= follow; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past the Unicode range: C0 80 decodes to
        // 0, below its minimum of 0x80.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

bool TextAsset::SetScript(const std::string& text, bool keepInvalidText)
{
    if (keepInvalidText || IsValidUTF8Text(text))
    {
        m_Script = text;
        return true;
    }
    // One bad byte costs the text all its multi-byte characters, valid ones too: 61 C3 A9 FF 62
    // becomes "ab".
    m_Script.clear();
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 126)
            m_Script.push_back(c);
    return true;
}

const std::string& TextAsset::GetScriptClassName() const
{
    // Allocated once and never freed, so the returned reference stays valid even during static
    // destruction.
    static const std::string* empty = new std::string();
    return *empty;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

// No object references: only the name is walked.
void TextAsset::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void TextAsset::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
void TextAsset::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Super::Transfer(t); }
void TextAsset::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void TextAsset::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void TextAsset::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

IMPLEMENT_CLASS(TextAsset)
