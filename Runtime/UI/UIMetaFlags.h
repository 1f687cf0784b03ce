#pragma once
// The type-tree meta flag the UI classes store on their value fields
// (bit 11: not editable in the inspector).

namespace UI
{
enum
{
    kUINotEditableMask = 1 << 11
};
} // namespace UI
