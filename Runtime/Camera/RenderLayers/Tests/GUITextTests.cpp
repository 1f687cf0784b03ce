#include "Runtime/Camera/RenderLayers/Tests/GUITestSupport.h"
