#pragma once
// Our core's answers to the comparison queries (Tools/NavFixture/Text/NavQueryText.h).
#include "Tools/NavFixture/Text/NavQueryText.h"

class dtNavMeshQuery;

// Kinds it does not know answer with the kind "?".
NavQueryLine AnswerNavQuery(dtNavMeshQuery& query, const NavQueryLine& request);
