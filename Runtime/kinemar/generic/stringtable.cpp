/*
 * Pairs the fixed names with their CRC-32 keys during compilation and hands them out by eString
 * number. kNames feeds InitTable, whose result is the constant kTable; CRCKey reads one key from
 * it and ReserveKeywordTable exposes the whole array. Nothing is built at run time, so both can be
 * called at any moment of start-up.
 */
#include "Runtime/kinemar/generic/stringtable.h"

#include <array>

namespace kinemar
{
namespace
{
// Position is the only link to eString, so a new name needs its enumerator at the same place. The
// text is what gets hashed: eLeftFootWeightT has the key of "LeftFoot.WeightT", dot included.
constexpr const char* kNames[eLastString] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W",
    "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax", "In", "Out",
    "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE",
    "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight",
    "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO",
    "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime",
    "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime",
    "BlendWeight", "StateWeight",
    "StabilizeFeet", "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR",
    "ComputeSource", "LookAt", "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT",
    "RightFootSpeedQ", "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT",
    "RootSpeedQ", "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW", "ScaleX",
    "ScaleY", "ScaleZ", "DynamicCurve"};

constexpr std::array<ReserveKeyword, eLastString> InitTable()
{
    std::array<ReserveKeyword, eLastString> table{};
    for (int i = 0; i < eLastString; ++i)
        table[i] = {processCRC32(kNames[i]), kNames[i]};
    return table;
}

constexpr std::array<ReserveKeyword, eLastString> kTable = InitTable();
static_assert(kTable[eT].m_ID == 0xbe047a60u, "keys are the CRC-32 of the names, computed at compile time");
} // namespace

std::uint32_t CRCKey(eString entry)
{
    // The 0 returned here is also the key processCRC32 gives the empty string.
    if (entry < 0 || entry >= eLastString)
        return 0;
    return kTable[entry].m_ID;
}

const ReserveKeyword* ReserveKeywordTable()
{
    // The array has no end marker; eLastString is its length.
    return kTable.data();
}
} // namespace kinemar
