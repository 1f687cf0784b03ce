#pragma once
// A generation request's outputs: each texture with the kit record of its
// pixels (buffers freed through the kit allocator by whoever drops them).

#include "External/Substance/SubstanceKit.h"

#include <map>

class ProceduralTexture;

typedef std::map<ProceduralTexture*, SubstanceTextureRecord> SubstanceTextureMap;
