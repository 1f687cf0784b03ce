#pragma once
// The peer's tile cache over the same ground: the first tile of the mesh is
// voxelised, stored as compressed layers, and its boxes are added as
// obstacles, so the tile is rebuilt from its voxels with the boxes cut out.
#include "Tools/NavFixture/Text/NavPolyMeshText.h"

#include <vector>

// A box turned about y: its centre, its half size, the turn in radians.
struct NavPeerBox
{
    float centre[3];
    float halfExtents[3];
    float yaw;
};

// Prints "ns-per-update N polygons P": per round, the boxes are added and the
// cache updated until its tile is rebuilt (timed, in the thread's processor
// time), then removed again (not timed). Stops after `rounds` or two seconds
// of timed rounds, whichever is first. 1 when the tile cannot be built.
int TimePeerObstacleUpdate(const NavPolyMeshSet& set, const std::vector<NavPeerBox>& boxes, int rounds);
