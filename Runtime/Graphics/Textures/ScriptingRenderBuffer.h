#pragma once
// The managed record of a render buffer as scripts hold it: the render
// texture's instance ID (0 is the screen) and one of its surfaces (null is the
// screen's buffer). Made by the render texture calls, taken by the target
// calls of cameras and drawing.
struct ScriptingRenderBuffer
{
    int m_RenderTextureInstanceID;
    void* m_BufferPtr;
};
// Pointers are 8 bytes here, so the record is 16 with the padding after the ID.
static_assert(sizeof(ScriptingRenderBuffer) == 16, "ScriptingRenderBuffer crosses to managed code");
