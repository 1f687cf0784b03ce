#pragma once
// A count that moves on whenever any game object's component list changes or
// a component is linked to another game object (or re-read). Holders of what
// some list contained compare it to know their copy is still current.

#include <cstdint>

uint64_t GetComponentListGeneration();
void AdvanceComponentListGeneration();
