#include "Runtime/Wind/WindManager.h"

WindManager& WindManager::GetInstance()
{
    // Never destroyed: zones that outlive the exit sequence may still leave it.
    static WindManager* manager = new WindManager;
    return *manager;
}
