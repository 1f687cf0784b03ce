/*
 * Keeps the shader ID and a private copy of the channel assignment; the public pointer is either
 * null or the address of that one static copy.
 */
#include "Runtime/Export/ScriptingCurrentPass.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"

int s_ScriptingCurrentShader = 0;
const ChannelAssigns* s_ScriptingCurrentChannels = nullptr;

namespace
{
ChannelAssigns& HeldChannels()
{
    static ChannelAssigns held;
    return held;
}
} // namespace

void SetScriptingCurrentPass(int shaderInstanceID, const ChannelAssigns* channels)
{
    s_ScriptingCurrentShader = shaderInstanceID;
    if (channels == nullptr)
    {
        s_ScriptingCurrentChannels = nullptr;
        return;
    }
    HeldChannels() = *channels;
    s_ScriptingCurrentChannels = &HeldChannels();
}
