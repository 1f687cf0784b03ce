#pragma once
// Every class the player registers: the engine core's classes in the fixed
// order of the class ID table, then each module's classes in module order.
// It names every library's classes, so it sits with the player at the top.
void RegisterAllClasses();
