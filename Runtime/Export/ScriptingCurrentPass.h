#pragma once
// The material pass a script set up last (Material.SetPass): the shader's
// instance ID (0 until one is set) and its channel assignment. Read by the
// immediate mesh draws and Renderer.Render, which refuse to draw without one.
class ChannelAssigns;

extern int s_ScriptingCurrentShader;
extern const ChannelAssigns* s_ScriptingCurrentChannels;
