#pragma once
// Kept for the bindings, which still include the old path.
#include "Runtime/Misc/MiscCore/ResourceManager.h"
