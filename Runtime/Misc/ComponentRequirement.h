#pragma once
// Which built-in component classes need, exclude or may repeat one another on
// one game object. The rules are class-name pairs expanded over the class tree
// on the first query (when the class registry is complete): a rule on class A
// holds for A and every class derived from A; the other class of a pair is not
// expanded. Script classes have no rules here. Main thread only.

#include <set>

// Sorted, free of duplicates.
typedef std::set<int> ClassIDSet;

struct ComponentRequirements
{
    static void StaticInitialize();
    static void StaticDestroy();
};

// Fills the tables on the first call; later calls return at once.
void InitComponentRequirements();

// The classes a component of the class needs on its game object (empty when none).
const ClassIDSet& FindRequiredComponentsForComponent(int classID);
// The classes that may not share a game object with the class; a component of
// a class derived from one of them conflicts too.
const ClassIDSet& FindConflictingComponents(int classID);
// True only for the exact classes listed as repeatable (no walk up the tree).
bool DoesComponentAllowMultipleInclusion(int classID);
// The class itself and everything it needs directly or indirectly.
void FindAllRequiredComponentsRecursive(int classID, ClassIDSet& result);
// The first class from classID upwards whose component may be replaced; -1 (no class allows it).
int GetAllowComponentReplacementClass(int classID);
