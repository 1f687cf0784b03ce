#pragma once
// The material pass a script set up last (Material.SetPass): the shader's
// instance ID (0 until one is set) and its channel assignment. Read by the
// immediate mesh draws and Renderer.Render, which refuse to draw while the
// shader is 0 or no longer resolves. Main thread.
class ChannelAssigns;

extern int s_ScriptingCurrentShader;
// A copy of the assignment the pass returned, held here: the pass's own may
// go when its shader is parsed again. Null when the pass gave none.
extern const ChannelAssigns* s_ScriptingCurrentChannels;

// The one writer (Material.SetPass, and tests that start afresh).
void SetScriptingCurrentPass(int shaderInstanceID, const ChannelAssigns* channels);
