#pragma once
// Game managers: singleton objects holding project-wide (global) or per-level
// settings and services. "The" manager of a kind is reached through its slot
// in the manager context (ManagerContext.h).
#include "Runtime/BaseClasses/BaseObject.h"

class GameManager : public Object
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GameManager, Object)
public:
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}
};

// Project-wide: slots 0 to 16.
class GlobalGameManager : public GameManager
{
    REGISTER_DERIVED_ABSTRACT_CLASS(GlobalGameManager, GameManager)
public:
    const char* GetName() const override;
};

// Per level: slots 17 to 21.
class LevelGameManager : public GameManager
{
    REGISTER_DERIVED_ABSTRACT_CLASS(LevelGameManager, GameManager)
public:
    const char* GetName() const override;
};
