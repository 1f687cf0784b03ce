// Immediate mode: vertices recorded between ImmediateBegin and ImmediateEnd,
// then replayed between glBegin and glEnd with every client array off.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Turns immediate-mode calls into a byte stream of codes and payloads in
// m_State.immediateCommands, which ImmediateEnd decodes into GL calls. ImmediateBegin sets the
// primitive and drops leftover commands, and ImmediateEnd frees the stream after drawing. No
// payload length is stored, so each recording method and its case in ImmediateEnd must agree on
// the number of floats. Normals, colours and texture coordinates apply to the vertices recorded
// after them, so order in the stream matters.
enum ImmediateCommand : uint32_t
{
    kImmediateVertex = 0,
    kImmediateNormal = 1,
    kImmediateColor = 2,
    kImmediateTexCoordAll = 3,
    kImmediateTexCoord = 4 // int unit, then 3 floats
};

// Indexed by GfxPrimitiveType, so the entries must follow the order of that enum.
const GLenum kTopologyGL[kPrimitiveTypeCount] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES, GL_LINE_STRIP, GL_POINTS};

// Primitives counted for v vertices; -1 for the kinds that are not counted.
int ImmediatePrimitiveCount(int type, int v)
{
    // Incomplete primitives are dropped by integer division. A quad counts as two triangles, so 10
    // vertices give 10 / 4 * 2 = 4; a strip of one vertex gives 0 rather than -1.
    switch (type)
    {
        case kPrimitiveTriangles: return v / 3;
        case kPrimitiveTriangleStrip: return std::max(v - 2, 0);
        case kPrimitiveQuads: return v / 4 * 2;
        case kPrimitiveLines: return v / 2;
        default: return -1;
    }
}

void ReleaseCommands(std::vector<uint8_t>& commands)
{
    // Swapping with an empty temporary frees the memory, whereas clear() would keep the capacity.
    std::vector<uint8_t>().swap(commands);
}
}

void GfxDeviceGL::AppendImmediate(uint32_t code, const float* values, int count)
{
    std::vector<uint8_t>& commands = m_State.immediateCommands;
    const size_t needed = commands.size() + sizeof(code) + sizeof(float) * size_t(count);
    // Doubling avoids a reallocation on every append. A vertex takes 4 + 12 = 16 bytes, so three
    // of them ask for 16, 32 and then 64 bytes of capacity.
    if (needed > commands.capacity())
        commands.reserve(std::max(needed, commands.capacity() * 2));
    const size_t at = commands.size();
    commands.resize(needed);
    std::memcpy(&commands[at], &code, sizeof(code));
    std::memcpy(&commands[at + sizeof(code)], values, sizeof(float) * size_t(count));
}

void GfxDeviceGL::ImmediateBegin(GfxPrimitiveType type)
{
    m_State.immediateType = type;
    ReleaseCommands(m_State.immediateCommands);
}

void GfxDeviceGL::ImmediateVertex(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    AppendImmediate(kImmediateVertex, v, 3);
}

void GfxDeviceGL::ImmediateNormal(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    AppendImmediate(kImmediateNormal, v, 3);
}

void GfxDeviceGL::ImmediateColor(float r, float g, float b, float a)
{
    const float v[4] = {r, g, b, a};
    AppendImmediate(kImmediateColor, v, 4);
    ++m_PassStateChanges; // GL's current colour becomes this one when drawn
}

void GfxDeviceGL::ImmediateTexCoordAll(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    AppendImmediate(kImmediateTexCoordAll, v, 3);
}

void GfxDeviceGL::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // The unit travels in a float slot by its bits.
    float v[4] = {0.0f, x, y, z};
    // Copies bits instead of converting, and ImmediateEnd copies them back the same way. The slot
    // is never used as a number in between.
    std::memcpy(&v[0], &unit, sizeof(unit));
    AppendImmediate(kImmediateTexCoord, v, 4);
}

void GfxDeviceGL::ImmediateEnd()
{
    std::vector<uint8_t>& commands = m_State.immediateCommands;
    // With nothing recorded, GL is left untouched and no draw call is counted.
    if (commands.empty())
        return;
    // All set-up has to finish before glBegin, because GL accepts little more than vertex
    // attribute calls until glEnd. Buffers and channels are cleared first so that no client array
    // stays active.
    UnbindVertexBuffersGL();
    ClearActiveChannelsGL();
    ActivateChannelsGL();
    BeforeDrawCall(true);

    const int type = m_State.immediateType;
    // An unknown type is drawn as triangles but does not enter the statistics, as
    // ImmediatePrimitiveCount returns -1 for it.
    glBegin(type >= 0 && type < kPrimitiveTypeCount ? kTopologyGL[type] : GL_TRIANGLES);
    const uint8_t* p = commands.data();
    const uint8_t* const end = p + commands.size();
    int vertices = 0;
    float v[4];
    // Reads n floats when the buffer holds them; a truncated command ends the replay.
    auto read = [&](int n) {
        // Comparing with the bytes left keeps p from passing end, so end - p cannot go negative
        // before its cast to size_t.
        if (size_t(end - p) < sizeof(float) * size_t(n))
            return false;
        std::memcpy(v, p, sizeof(float) * size_t(n));
        p += sizeof(float) * size_t(n);
        return true;
    };
    while (size_t(end - p) >= sizeof(uint32_t))
    {
        uint32_t code;
        std::memcpy(&code, p, sizeof(code));
        p += sizeof(code);
        bool ok = true;
        switch (code)
        {
            case kImmediateVertex:
                if ((ok = read(3)))
                {
                    glVertex3f(v[0], v[1], v[2]);
                    ++vertices;
                }
                break;
            case kImmediateNormal:
                if ((ok = read(3)))
                    glNormal3f(v[0], v[1], v[2]);
                break;
            case kImmediateColor:
                if ((ok = read(4)))
                    glColor4f(v[0], v[1], v[2], v[3]);
                break;
            case kImmediateTexCoordAll:
                // Sends the coordinate to each unit whose texGen is 0 or the unknown -1, leaving
                // out units that generate their own. The cap keeps the index inside textureUnits.
                if ((ok = read(3)))
                    for (int unit = std::min(gGraphicsCaps.maxTexCoords, int(kMaxSupportedTextureUnitsGL)) - 1; unit >= 0; --unit)
                        if (m_State.textureUnits[unit].texGen < 1)
                            TOVIXGL_glMultiTexCoord3fARB(GL_TEXTURE0_ARB + unit, v[0], v[1], v[2]);
                break;
            case kImmediateTexCoord:
                if ((ok = read(4)))
                {
                    int unit;
                    std::memcpy(&unit, &v[0], sizeof(unit));
                    TOVIXGL_glMultiTexCoord3fARB(GL_TEXTURE0_ARB + unit, v[1], v[2], v[3]);
                }
                break;
            default: ErrorString("Unknown immediate type!"); break;
        }
        // Leaves the loop rather than returning, so glEnd still closes the glBegin and the buffer
        // is released.
        if (!ok)
            break;
    }
    glEnd();
    ReleaseCommands(commands);

    // Only vertices that were read completely are counted. Line strips and points are drawn too,
    // but their -1 keeps them out of the statistics.
    const int primitives = ImmediatePrimitiveCount(type, vertices);
    if (primitives >= 0)
        m_Stats.AddDrawCall(primitives, vertices);
}
