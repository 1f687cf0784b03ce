#pragma once
// The GUI element binding file registers its calls in three tables, in this
// order: the GUI elements and layer, fonts, then text generators.
void RegisterFontGUIElementBindings();
void RegisterTextGeneratorGUIElementBindings();
