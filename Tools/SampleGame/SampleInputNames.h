#pragma once
// The words the configuration dialog shows for the sample game's input axes.

class InputManager;

// Gives every axis of the input manager's defaults its descriptive name (and
// a negative one where the axis has a negative side), by the axis's name and type.
void NameSampleInputAxes(InputManager& input);
