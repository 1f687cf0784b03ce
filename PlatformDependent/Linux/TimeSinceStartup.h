#pragma once
// The monotonic start-up clock: declared with the core's platform services
// (Runtime/Utilities/PlatformServices.h), implemented here.

#include "Runtime/Utilities/PlatformServices.h"
