#pragma once
// The component of tree prefabs placed as ordinary game objects: just before
// the object is drawn it hands the wind at its bounds, in the object's local
// space, to its mesh renderer as "_Wind". No fields of its own. Main thread.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

class Tree : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(Tree, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    int CalculateSupportedMessages() override;
    void OnWillRenderObject();

    // The script property that would link a tree to tree data is inert.
    void SetTreeData(Object*) {}
    Object* GetTreeData() const { return nullptr; }
};

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
