#pragma once
// The player's stored preferences (PlayerPrefs): declared with the core's platform services
// (Runtime/Utilities/PlatformServices.h), implemented here.

#include "Runtime/Utilities/PlatformServices.h"
