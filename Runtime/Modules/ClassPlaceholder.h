#pragma once
// Placeholders for classes whose subsystem is not built yet: a registered class
// of the right ID, name, base and abstract flag, so that files naming it load
// and derivation tests answer correctly. Its C++ base is the nearest ancestor
// among the object core's own classes (a placeholder of a global manager is a
// GlobalGameManager, so manager loading and the context treat it as one).

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include <type_traits>

namespace placeholder_detail
{
constexpr bool IsCoreBase(int classID)
{
    return classID == ClassID(Object) || classID == ClassID(EditorExtension) || classID == ClassID(NamedObject) ||
           classID == ClassID(GameManager) || classID == ClassID(GlobalGameManager) || classID == ClassID(LevelGameManager) ||
           classID == ClassID(Component) || classID == ClassID(Transform) || classID == ClassID(Behaviour);
}

constexpr int NearestCoreBase(int classID)
{
    int index = FindClassIDTableIndex(classID);
    while (index >= 0 && !IsCoreBase(kClassIDTable[index].baseClassID))
        index = FindClassIDTableIndex(kClassIDTable[index].baseClassID);
    return index >= 0 ? kClassIDTable[index].baseClassID : int(ClassID(Object));
}

template<int kCoreBase> struct CppBase { typedef Object type; };
template<> struct CppBase<ClassID(EditorExtension)> { typedef EditorExtension type; };
template<> struct CppBase<ClassID(NamedObject)> { typedef NamedObject type; };
template<> struct CppBase<ClassID(GameManager)> { typedef GameManager type; };
template<> struct CppBase<ClassID(GlobalGameManager)> { typedef GlobalGameManager type; };
template<> struct CppBase<ClassID(LevelGameManager)> { typedef LevelGameManager type; };
template<> struct CppBase<ClassID(Component)> { typedef Tovix::Component type; };
template<> struct CppBase<ClassID(Transform)> { typedef Transform type; };
template<> struct CppBase<ClassID(Behaviour)> { typedef PlaceholderBehaviour type; };
} // namespace placeholder_detail

// Registers a placeholder's record, its base first when that is missing.
void RegisterPlaceholderClass(const ClassIDTableRow& row, Object::FactoryFunction* factory, int size);

template<int kClassID>
class ClassPlaceholder : public placeholder_detail::CppBase<placeholder_detail::NearestCoreBase(kClassID)>::type
{
    typedef typename placeholder_detail::CppBase<placeholder_detail::NearestCoreBase(kClassID)>::type Base;
    static constexpr int kRowIndex = FindClassIDTableIndex(kClassID);
    static_assert(kRowIndex >= 0, "placeholders exist only for rows of the class ID table");

public:
    ClassPlaceholder(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode)
    {
        if (kClassIDTable[kRowIndex].isAbstract)
            return nullptr;
        return ProduceObjectOfType<ClassPlaceholder>(label, mode);
    }
    static void RegisterClass() { RegisterPlaceholderClass(kClassIDTable[kRowIndex], &PRODUCE, int(sizeof(ClassPlaceholder))); }
};
