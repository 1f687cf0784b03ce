#pragma once
// The macros every registered class uses.
//
//   class Foo : public Bar { REGISTER_DERIVED_CLASS(Foo, Bar) ... };
//   IMPLEMENT_CLASS(Foo)                      // in Foo.cpp, or IMPLEMENT_ABSTRACT_CLASS
//   IMPLEMENT_CLASS_HAS_INIT(Foo)             // RegisterClass_Foo also gives Foo::InitializeClass
//                                             //   and Foo::CleanupClass
//   IMPLEMENT_CLASS_FULL(Foo, init, postInit, cleanup) // any callbacks, null where none
//
// Transfer: a class that stores fields declares DECLARE_OBJECT_SERIALIZE() and
// writes `template<class T> void Foo::Transfer(T&)` (base fields first:
// Super::Transfer). Foo.cpp includes ObjectTransferRedirects.h and uses
// IMPLEMENT_OBJECT_SERIALIZE(Foo) for the redirects.

#define REGISTER_DERIVED_CLASS(x, d)                                                  \
public:                                                                               \
    typedef d Super;                                                                  \
    static int GetClassIDStatic() { return ClassID(x); }                              \
    static const char* GetClassStringStatic() { return #x; }                          \
    int GetClassIDVirtualInternal() const override { return ClassID(x); }             \
    static void RegisterClass();                                                      \
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);                \
    static bool IsAbstract();                                                         \
    x(MemLabelId label, ObjectCreationMode mode);                                     \
    ~x() override;                                                                    \
private:

#define REGISTER_DERIVED_ABSTRACT_CLASS(x, d) REGISTER_DERIVED_CLASS(x, d)

// Registers the base first when it is missing, then the class itself.
#define IMPLEMENT_CLASS_REGISTRATION_(x, abstractFlag)                                \
    void x::RegisterClass()                                                           \
    {                                                                                 \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)              \
            Super::RegisterClass();                                                   \
        Object::RegisterClass(ClassID(x), Super::GetClassIDStatic(), #x, sizeof(x),   \
                              &x::PRODUCE, abstractFlag);                             \
    }                                                                                 \
    bool x::IsAbstract() { return abstractFlag; }

#define IMPLEMENT_CLASS_FULL(x, init, postInit, cleanup)                              \
    IMPLEMENT_CLASS_REGISTRATION_(x, false)                                           \
    Object* x::PRODUCE(MemLabelId label, ObjectCreationMode mode)                     \
    {                                                                                 \
        return ProduceObjectOfType<x>(label, mode);                                   \
    }                                                                                 \
    void RegisterClass_##x() { RegisterInitializeClassCallback(ClassID(x), &x::RegisterClass, init, postInit, cleanup); }

#define IMPLEMENT_ABSTRACT_CLASS_FULL(x, init, postInit, cleanup)                     \
    IMPLEMENT_CLASS_REGISTRATION_(x, true)                                            \
    Object* x::PRODUCE(MemLabelId, ObjectCreationMode) { return nullptr; }            \
    void RegisterClass_##x() { RegisterInitializeClassCallback(ClassID(x), &x::RegisterClass, init, postInit, cleanup); }

#define IMPLEMENT_CLASS(x) IMPLEMENT_CLASS_FULL(x, nullptr, nullptr, nullptr)
#define IMPLEMENT_ABSTRACT_CLASS(x) IMPLEMENT_ABSTRACT_CLASS_FULL(x, nullptr, nullptr, nullptr)
#define IMPLEMENT_CLASS_HAS_INIT(x) IMPLEMENT_CLASS_FULL(x, &x::InitializeClass, nullptr, &x::CleanupClass)

// One redirect per transfer visitor; each calls the class's own Transfer.
#define DECLARE_OBJECT_SERIALIZE()                                                    \
public:                                                                               \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);      \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;               \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;                \
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;                        \
    void VirtualRedirectTransfer(ProxyTransfer&) override;                            \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>&) override;                 \
    void VirtualRedirectTransfer(SafeBinaryRead&) override;                           \
private:

// Forward declaration of a class's registration hook.
#define DECLARE_REGISTER_CLASS_HOOK(x) void RegisterClass_##x()
