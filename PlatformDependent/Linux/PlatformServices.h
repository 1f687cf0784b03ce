#pragma once
// The small host services: declared with the core's platform services
// (Runtime/Utilities/PlatformServices.h), implemented here.

#include "Runtime/Utilities/PlatformServices.h"
