#pragma once
// The stored values of a controller beside its indices: state speeds and
// cycle offsets, transition lengths, offsets and exit times, condition
// thresholds, blend-tree leaf time scales, cycle offsets, thresholds and 2D
// positions, layer weights and the parameters' default floats. Each Animator
// that plays the controller adds, multiplies or compares them every frame:
// one NaN or infinity turns its pose and root motion NaN, a huge value
// overflows there.
namespace kinemar::animation
{
struct ControllerConstant;
}

// Repairs every such value: one that is not finite takes its default (0; 1
// for speeds and leaf time scales), a huge one the nearest end of its range
// (times within the clip key range). Returns the number of values changed.
int RepairControllerValues(kinemar::animation::ControllerConstant& controller);
