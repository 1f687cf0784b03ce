#pragma once
// A character table entry as scripts hold it (TovixEngine.CharacterInfo):
// 52 bytes, the code, texture and quad rectangles, advance, size, style and
// the transposed flag as one byte. The frame an entry was last used in stays
// with the engine.

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Math/Rect.h"

#include <cstddef>
#include <cstdint>

struct ScriptingCharacterInfo
{
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    uint8_t flipped;
    uint8_t padding[3];
};

static_assert(sizeof(ScriptingCharacterInfo) == 52, "CharacterInfo records are 52 bytes in script arrays");
static_assert(offsetof(ScriptingCharacterInfo, vert) == 20 && offsetof(ScriptingCharacterInfo, width) == 36 &&
                  offsetof(ScriptingCharacterInfo, flipped) == 48,
              "CharacterInfo field offsets are fixed");

inline ScriptingCharacterInfo ToScriptingCharacterInfo(const Font::CharacterInfo& entry)
{
    ScriptingCharacterInfo record = {};
    record.index = int32_t(entry.index);
    record.uv = entry.uv;
    record.vert = entry.vert;
    record.width = entry.width;
    record.size = entry.size;
    record.style = int32_t(entry.style);
    record.flipped = entry.flipped ? 1 : 0;
    return record;
}

// Starts from code -1 with everything else 0, then takes the record's fields.
inline Font::CharacterInfo FromScriptingCharacterInfo(const ScriptingCharacterInfo& record)
{
    Font::CharacterInfo entry;
    entry.index = uint32_t(record.index);
    entry.uv = record.uv;
    entry.vert = record.vert;
    entry.width = record.width;
    entry.size = record.size;
    entry.style = uint32_t(record.style);
    entry.lastUsedInFrame = 0;
    entry.flipped = record.flipped != 0;
    return entry;
}
