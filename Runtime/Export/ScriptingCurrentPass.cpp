#include "Runtime/Export/ScriptingCurrentPass.h"

int s_ScriptingCurrentShader = 0;
const ChannelAssigns* s_ScriptingCurrentChannels = nullptr;
