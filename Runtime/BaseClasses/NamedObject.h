#pragma once
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/TransferConstantString.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/TransferFlags.h"

// An asset with a name. The name is a ConstantString allocated with the
// object's own label; its stored form is the field "m_Name" after the base's.
class NamedObject : public EditorExtension
{
    REGISTER_DERIVED_ABSTRACT_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;

private:
    ConstantString m_Name;
};

// In the header: every named class's Transfer starts with it.
template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferConstantString(m_Name, "m_Name", kHideInEditorMask, GetMemoryLabel(), transfer);
}
