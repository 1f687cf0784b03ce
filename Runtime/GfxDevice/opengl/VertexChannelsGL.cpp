/*
 * Points GL's vertex arrays at channel data and switches on the arrays set for a draw. The caller
 * empties the pending set with ClearActiveChannelsGL, adds channels through SetChannelDataGL, then
 * calls ActivateChannelsGL, which toggles the arrays that differ from the last activation. Both
 * sets are file-level bit masks indexed by component, so after arrays are toggled elsewhere they
 * match GL again only through InvalidateChannelStateGL.
 */
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"

#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/Utilities/LogAssert.h"

static uint32_t gPendingComponents = 0;
// Enabled arrays as GL has them; unknown after invalidation, so the next
// activation sets every array.
static uint32_t gEnabledComponents = 0;
static bool gEnabledKnown = false;
static uint32_t gColorArrayActivations = 0;

static GLenum FormatGL(int format)
{
    switch (format)
    {
        case kChannelFormatFloat16: return GL_HALF_FLOAT_ARB;
        case kChannelFormatColor: return GL_UNSIGNED_BYTE;
        case kChannelFormatByte: return GL_BYTE;
        default: return GL_FLOAT;
    }
}

// Fixed-function GL takes no bytes for positions and texture coordinates and
// only signed ones for normals. It refuses such a call and keeps the previous
// array, so the channel is left out of the draw instead (its array disabled).
static bool FixedFunctionTakes(VertexComponent target, GLenum type)
{
    const bool isByte = type == GL_BYTE || type == GL_UNSIGNED_BYTE;
    if (target == kVertexCompNormal)
        return type != GL_UNSIGNED_BYTE;
    if (target == kVertexCompVertex || (target >= kVertexCompTexCoord0 && target < kVertexCompAttrib0))
        return !isByte;
    return true;
}

static void WarnRefusedChannelOnce(VertexComponent target)
{
    static uint32_t warned = 0;
    if (warned & (1u << target))
        return;
    warned |= 1u << target;
    WarningString("A vertex channel stored as bytes cannot feed this fixed-function array; it is left out of the draw.");
}

void ClearActiveChannelsGL()
{
    // Only the pending set is emptied; arrays stay enabled in GL until the next activation
    // compares the two sets.
    gPendingComponents = 0;
}

void InvalidateChannelStateGL()
{
    // gEnabledComponents keeps its stale value, but the next activation ignores it and then
    // overwrites it.
    gEnabledKnown = false;
}

static void SelectTexCoordUnit(int unit)
{
    if (TOVIXGL_glClientActiveTextureARB != nullptr)
        TOVIXGL_glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void SetChannelDataGL(VertexComponent target, int format, int dimension, int stride, const void* pointer)
{
    const GLenum type = FormatGL(format);
    if (!FixedFunctionTakes(target, type))
    {
        WarnRefusedChannelOnce(target);
        return;
    }
    // For colour and generic arrays, kChannelFormatColor passes four components whatever dimension
    // says. Generic integer data is normalised, so an unsigned byte of 255 reaches the shader as
    // 1.0.
    if (target == kVertexCompVertex)
        glVertexPointer(dimension, type, stride, pointer);
    else if (target == kVertexCompNormal)
        glNormalPointer(type, stride, pointer);
    else if (target == kVertexCompColor)
        glColorPointer(format == kChannelFormatColor ? 4 : dimension, type, stride, pointer);
    else if (target >= kVertexCompTexCoord0 && target < kVertexCompAttrib0)
    {
        // GL keeps one texture coordinate array per client unit, so the unit must be selected
        // before the pointer is set.
        SelectTexCoordUnit(target - kVertexCompTexCoord0);
        glTexCoordPointer(dimension, type, stride, pointer);
    }
    else if (target >= kVertexCompAttrib0 && target < kVertexCompCount && TOVIXGL_glVertexAttribPointerARB != nullptr)
        TOVIXGL_glVertexAttribPointerARB(target - kVertexCompAttrib0, format == kChannelFormatColor ? 4 : dimension,
                                         type, GL_TRUE, stride, pointer);
    else
        return;
    // Reached only after a pointer call was made, so a target without one is not marked for
    // enabling.
    gPendingComponents |= 1u << target;
}

static void EnableComponent(int target, bool enable)
{
    GLenum array = 0;
    if (target == kVertexCompVertex)
        array = GL_VERTEX_ARRAY;
    else if (target == kVertexCompNormal)
        array = GL_NORMAL_ARRAY;
    else if (target == kVertexCompColor)
        array = GL_COLOR_ARRAY;
    else if (target >= kVertexCompTexCoord0 && target < kVertexCompAttrib0)
    {
        SelectTexCoordUnit(target - kVertexCompTexCoord0);
        array = GL_TEXTURE_COORD_ARRAY;
    }
    else if (target >= kVertexCompAttrib0)
    {
        // Generic attributes are switched by index rather than through client state, hence the
        // separate calls and the early return.
        auto call = enable ? TOVIXGL_glEnableVertexAttribArrayARB : TOVIXGL_glDisableVertexAttribArrayARB;
        if (call != nullptr)
            call(target - kVertexCompAttrib0);
        return;
    }
    else
        return;
    if (enable)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

uint32_t GetColorArrayActivationsGL()
{
    return gColorArrayActivations;
}

void ActivateChannelsGL()
{
    // Tested before the enabled set is overwritten, so an activation that turns the colour array
    // off counts as well as one that uses it. Unknown state counts too, since the array may have
    // been on.
    if (!gEnabledKnown || ((gPendingComponents | gEnabledComponents) & (1u << kVertexCompColor)))
        ++gColorArrayActivations;
    // XOR leaves the bits that differ: pending 0011 and enabled 0101 give 0110, so bit 1 is
    // enabled, bit 2 disabled and bit 0 left alone. With unknown state all bits are set, which
    // forces a call for every component.
    const uint32_t changed = gEnabledKnown ? gPendingComponents ^ gEnabledComponents : 0xFFFFFFFFu;
    gEnabledKnown = true;
    for (int target = kVertexCompVertex; target < kVertexCompCount; ++target)
        if (changed & (1u << target))
            EnableComponent(target, (gPendingComponents & (1u << target)) != 0);
    gEnabledComponents = gPendingComponents;
}
