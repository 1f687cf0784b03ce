#pragma once
// An owner's entry among the halos (a Halo component's, a light's): its
// handle together with the manager that gave it. The halo manager goes with
// its level and the next level's numbers its entries from 1 again, so an
// owner that outlives its level (kept by DontDestroyOnLoad) must not use its
// old handle there: it takes a new entry from the manager in force at its
// next push, and never removes another owner's entry. Main thread only.

struct ColorRGBA32;
struct Vector3f;

class HaloEntryHandle
{
public:
    // Writes the values into the owner's entry of the current manager, taking
    // one there first when it has none. Without a manager nothing happens.
    void Push(const Vector3f& position, const ColorRGBA32& color, float size, unsigned layers);
    // Removes the entry from the manager that gave it, when that one is still
    // in force; the owner then holds none.
    void Release();
    // Whether the owner took an entry and has not released it, whatever manager gave it.
    bool IsHeld() const { return m_Handle != 0; }
    // The handle in the manager in force, 0 when it holds none there.
    int GetHandle() const;

private:
    int m_Handle = 0;
    int m_ManagerInstanceID = 0;
};
