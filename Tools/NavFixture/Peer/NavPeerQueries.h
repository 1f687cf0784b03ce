#pragma once
// The peer's answers to the comparison queries and their timings.
#include "Tools/NavFixture/Text/NavPolyMeshText.h"

class dtNavMesh;

// The peer's mesh of the set's tiles; null (logged) when it refuses one.
dtNavMesh* LoadPeerMesh(const NavPolyMeshSet& set);

// Prints one answer line per request; 1 when the mesh or the file fails.
int AnswerPeerQueries(const NavPolyMeshSet& set, const char* requestsPath);
// Prints "ns-per-query N cpu-ns-per-query C iterations-per-query I": every request
// run `rounds` times, the query calls alone; I counts the path searches' expanded nodes.
int TimePeerQueries(const NavPolyMeshSet& set, const char* requestsPath, int rounds);
