#pragma once
// Components made for the binding tests, registered under class IDs the
// engine leaves free: a behaviour with one member of each kind the binding
// cache meets, and two classes derived from it. Each records the awake modes
// it receives. RegisterBindingProbeClasses runs before the scene starts.
#include <cstdint>
#include <vector>
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

enum
{
    CLASS_BindingProbe = 7,
    CLASS_BindingProbeA = 10,
    CLASS_BindingProbeB = 14
};

class BindingProbe : public Behaviour
{
    REGISTER_DERIVED_CLASS(BindingProbe, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override {}
    void RemoveFromManager() override {}

    float m_Speed = 0.0f;
    bool m_Flag = false;
    std::uint8_t m_Toggle = 0; // shown as a check box
    std::uint8_t m_Count = 0;  // a plain byte
    float m_Locked = 0.0f;     // declared not animatable
    Vector3f m_Offset;
    std::vector<int> awakeModes;
};

class BindingProbeA : public BindingProbe
{
    REGISTER_DERIVED_CLASS(BindingProbeA, BindingProbe)
    DECLARE_OBJECT_SERIALIZE()
public:
    float m_OnlyA = 0.0f;
};

class BindingProbeB : public BindingProbe
{
    REGISTER_DERIVED_CLASS(BindingProbeB, BindingProbe)
    DECLARE_OBJECT_SERIALIZE()
public:
    void* m_OnlyB = nullptr; // where BindingProbeA keeps a float
};

void RegisterBindingProbeClasses();
