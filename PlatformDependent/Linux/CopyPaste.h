#pragma once
// The system clipboard as UTF-8 text, through SDL's video layer, which is
// started on first use and kept for the process. Main thread only.

#include <string>

// The clipboard's text; empty when it holds none or there is no clipboard.
std::string GetCopyBuffer();
// Replaces the clipboard with the text up to its first zero byte.
void SetCopyBuffer(const std::string& text);
