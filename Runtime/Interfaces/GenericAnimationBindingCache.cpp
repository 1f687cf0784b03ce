/*
 * Keeps the registered bindings in one vector, searched from the front, with at most one entry for
 * a pair of class ID and custom type.
 */
#include "Runtime/Interfaces/GenericAnimationBindingCache.h"

#include <cstddef>
#include <vector>

namespace
{
typedef GenericAnimationBindingCache::Registration Registration;

std::vector<Registration>& Registrations()
{
    // Created on the first call, so a registration made during static initialisation already finds
    // the list.
    static std::vector<Registration> registrations;
    return registrations;
}
} // namespace

void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customBindingType,
                                                             IAnimationBinding* binding)
{
    std::vector<Registration>& all = Registrations();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->classID == classID && it->customBindingType == customBindingType)
        {
            // The new binding takes over the old entry's place in the order.
            if (binding != nullptr)
                it->binding = binding;
            else
                all.erase(it);
            // Erasing invalidates the iterator, so the loop must not go on.
            return;
        }
    if (binding != nullptr)
        all.push_back({classID, customBindingType, binding});
}

IAnimationBinding* GenericAnimationBindingCache::GetIAnimationBinding(int classID, int customBindingType)
{
    for (const Registration& registration : Registrations())
        if (registration.classID == classID && registration.customBindingType == customBindingType)
            return registration.binding;
    return nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::GetIAnimationBindingForCustomType(int customBindingType)
{
    // Several classes may share a custom type; the earliest entry wins.
    for (const Registration& registration : Registrations())
        if (registration.customBindingType == customBindingType)
            return registration.binding;
    return nullptr;
}

int GenericAnimationBindingCache::GetRegistrationCount()
{
    return int(Registrations().size());
}

// The index must lie in 0 ... GetRegistrationCount() - 1. Use the reference only until the next
// registration or removal.
const GenericAnimationBindingCache::Registration& GenericAnimationBindingCache::GetRegistration(int index)
{
    return Registrations()[std::size_t(index)];
}
