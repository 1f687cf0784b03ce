#pragma once
// Skin data of one vertex: up to four bones and their weights. Shared by the
// meshes, the skinning code and the graphics device, so it sits below them.
// Stored in files as 32 bytes: the four weights, then the four bone indices.

struct BoneInfluence
{
    float weight[4];
    int boneIndex[4];
};

static_assert(sizeof(BoneInfluence) == 32, "BoneInfluence is stored as 32 bytes");
