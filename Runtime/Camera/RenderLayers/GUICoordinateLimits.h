#pragma once
// The largest pixel coordinate, size or offset the GUI takes from a script
// or a file: event positions and deltas, a style's fixed sizes and content
// offset, a GUI element's pixel offset and inset. Layouts add sizes,
// controls subtract positions and map them through the GUI matrix: near the
// float range those sums overflow to infinity and then inf - inf. A billion
// pixels is far past any screen.
constexpr float kMaxGUICoordinate = 1e9f;
