#pragma once
// The facts about the machine (systeminfo): declared with the core's platform services
// (Runtime/Utilities/PlatformServices.h), implemented here.

#include "Runtime/Utilities/PlatformServices.h"
