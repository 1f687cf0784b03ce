#pragma once
// The ranges of the layout settings that scripts and stored components hand
// to the text layout. A laid-out vertex is a sum over at most 16382 lines and
// characters of font metrics times these, then placed by the area and pivot:
// within the ranges it stays far inside the float range, where beyond them
// heights and offsets turn infinite and the placement NaN (inf - inf).

// Multiplies every line's height; 3D text meshes and script text generators share it.
constexpr float kMaxTextLineSpacing = 1e6f;
// A script text generator's area, extents times scale factor, per side.
constexpr float kMaxTextLayoutArea = 1e30f;
// Where a script text generator's pivot may lie, in fractions of the area.
constexpr float kMaxTextPivot = 1e6f;
