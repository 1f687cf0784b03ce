#include "Runtime/Wind/WindManager.h"

#include "Runtime/Wind/WindZone.h"

WindManager& WindManager::GetInstance()
{
    static WindManager manager;
    return manager;
}
