#pragma once
// Test and build tooling: the geometry of the built-in primitive meshes.
// Every shape is centred on the origin, with unit normals, first texture
// coordinates, tangents and one triangle sub-mesh wound clockwise as seen
// from outside (the device's front faces). Sizes: cube of side 1; quad of
// 1 x 1 in the x-y plane facing -z; plane of 10 x 10 in the x-z plane facing
// +y; sphere of radius 0.5; cylinder and capsule of radius 0.5 and height 2
// along y. The light volumes: icosahedron and icosphere whose faces enclose
// the unit sphere; pyramid with its apex at the origin and its 2 x 2 base at
// z = 1.
class Mesh;

// Fills mesh with the shape of a built-in mesh row ("Cube.fbx",
// "New-Sphere.fbx", ...). False, mesh untouched, for a name with no shape.
bool FillPrimitiveMesh(Mesh& mesh, const char* resourceName);

// 24 vertices (four per face), 36 indices.
void FillCubeMesh(Mesh& mesh);
