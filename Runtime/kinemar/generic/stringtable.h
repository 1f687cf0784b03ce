#pragma once
// The built-in name table: 103 fixed names the runtime asks for by number,
// each with its CRC-32 key, computed at compile time.
#include <cstdint>
#include "Runtime/kinemar/generic/crc32.h"

namespace kinemar
{
enum eString
{
    eT, eQ, eS, eA, eB, eC, eD, eE, eX, eY, eZ, eW,
    eResult, eMin, eMax, eValue, eMinMin, eMinMax, eMaxMin, eMaxMax, eIn, eOut,
    eRangeA, eRangeB, eRangeC, eRangeD, eRangeE, eWeightA, eWeightB, eWeightC, eWeightD, eWeightE,
    eOutA, eOutB, eOutC, eOutD, eOutE,
    eNum, eDen, eRem, eDampTime, eDeltaTime, ePreviousValue, eGravityWeight,
    eSrcRefX, eDstRefX, eSrcPivotX, eDstPivotX, eRefWeight, ePivotWeight, eXI, eXO,
    eCondition, eStateTime, eStateSpeed, eStateExitTime, eDoTransition, eNextStateStartTime, eTransitionDuration,
    eTransitionOffset, eTransitionStartTime, eStateMachineWeight, eTransitionTime, eBlendWeight, eStateWeight,
    eStabilizeFeet, eRootX, eLeftFootWeightT, eLeftFootWeightR, eRightFootWeightT, eRightFootWeightR,
    eComputeSource, eLookAt, eLeftFootX, eRightFootX, eLeftFootSpeedT, eLeftFootSpeedQ, eRightFootSpeedT,
    eRightFootSpeedQ, eLeftFootStableT, eLeftFootStableQ, eRightFootStableT, eRightFootStableQ, eRootSpeedT,
    eRootSpeedQ, eRootStableT, eRootStableQ, eLeftFootProjX, eRightFootProjX, ePlantFeet, eLeftFootSafeX,
    eRightFootSafeX,
    ePositionX, ePositionY, ePositionZ, eQuaternionX, eQuaternionY, eQuaternionZ, eQuaternionW, eScaleX, eScaleY,
    eScaleZ, eDynamicCurve,
    eLastString
};
static_assert(eLastString == 103 && eGravityWeight == 43 && ePositionX == 92, "the name table's numbering");

struct ReserveKeyword
{
    std::uint32_t m_ID;
    const char* m_Keyword;
};

// The key of a table entry; 0 outside 0 ... 102.
std::uint32_t CRCKey(eString entry);
// The 103 records in eString order.
const ReserveKeyword* ReserveKeywordTable();
} // namespace kinemar
