#pragma once
// What a control shows: its text, its tooltip and an image (a texture's
// instance ID, 0 for none). Controls take it by reference; the strings are
// usually borrowed from the caller for the one call, and destroying the
// content frees only what its strings own.

#include "Runtime/Misc/Strings/UTF16String.h"

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    int m_Image = 0;

    GUIContent() {}
    explicit GUIContent(const char* text, const char* tooltip = "", int image = 0)
        : m_Text(text), m_Tooltip(tooltip), m_Image(image)
    {
    }
    GUIContent(const GUIContent&) = delete;
    GUIContent& operator=(const GUIContent&) = delete;
};
