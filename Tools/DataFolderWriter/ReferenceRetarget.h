#pragma once
// Test tooling: points an object's stored links elsewhere without going
// through its setters, for data that is wrong on purpose (a link that names
// an object of another class). Not a player feature.

class Object;

// Every reference of `object` (its object references and hierarchy links)
// that names `fromInstanceID` names `toInstanceID` afterwards; returns how many.
int RetargetReferences(Object& object, int fromInstanceID, int toInstanceID);
