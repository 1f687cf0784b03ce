#pragma once
// The process-wide FreeType library, set up with the engine's allocator
// (label Font, alignment 16) from Font::InitializeClass to Font::CleanupClass,
// and the load flags of the font rendering modes.

struct FT_LibraryRec_;
typedef struct FT_LibraryRec_* FT_Library;
struct FT_MemoryRec_;

// Starts the installed-font lists and FreeType; logs "Could not initialize
// FreeType" when FreeType refuses (glyphs are then missing).
void InitializeFontFreeType();
void CleanupFontFreeType();
// Null when FreeType is not set up.
FT_Library GetFontFreeTypeLibrary();

// A library over a copy of the memory record; 7 (out of memory) when the copy
// cannot be allocated, else FreeType's error code (0 on success).
int Tovix_FT_Init_FreeType(FT_Library* library, const FT_MemoryRec_* memoryTemplate);
int Tovix_FT_Done_FreeType(FT_Library library);

// FreeType load flags for a pixel size under a rendering mode: 0 hinted
// smooth, 1 default, 2 hinted monochrome, 3 monochrome up to the
// anti-aliasing threshold (4) and smooth above.
int GetLoadTarget(int size, int renderingMode);
const int kAntiAliasingThreshold = 4;
