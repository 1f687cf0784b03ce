#pragma once
// Where component classes register their custom animation bindings, by class
// ID and custom binding type. The animation system resolves curves of those
// classes through the registered binding: GenerateBinding for a curve's
// attribute, BindValue for its value type, then the getters and setters.
// Registration happens at class initialisation and clean-up, on the main
// thread. The registry holds the bindings, it does not own them.

class IAnimationBinding;

class GenericAnimationBindingCache
{
public:
    // A null binding removes the registration.
    static void RegisterIAnimationBinding(int classID, int customBindingType, IAnimationBinding* binding);
    // Null when nothing is registered for the pair.
    static IAnimationBinding* GetIAnimationBinding(int classID, int customBindingType);
    // The binding serving a custom type, whichever class registered it; null when none.
    static IAnimationBinding* GetIAnimationBindingForCustomType(int customBindingType);

    // The registrations in registration order.
    struct Registration
    {
        int classID;
        int customBindingType;
        IAnimationBinding* binding;
    };
    static int GetRegistrationCount();
    static const Registration& GetRegistration(int index);
};
