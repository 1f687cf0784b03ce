#pragma once
// The form of a URL that the transfer library takes: a game builds its URLs
// from folder names ("file://" + a data folder under "My Games", a name in
// any language), and those may hold what a URL may not.

#include <string>

// Percent-escapes every byte a URL may not hold as it is: control bytes,
// the space, bytes beyond ASCII and a "%" that does not begin an escape
// (two hexadecimal digits). Escapes already there and every other character
// stay, so an escaped URL comes back unchanged.
std::string EscapeURLForRequest(const std::string& url);
