/*
 * Returns finger, phalange and muscle names by direct table lookup with no range check, so callers
 * keep to 0 to 4, 0 to 2 and 0 to 3.
 */
#include "Runtime/kinemar/hand/HandPose.h"

namespace kinemar
{
namespace hand
{
namespace
{
const char* const kFingerNames[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerDoFNames[] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
} // namespace

const char* FingerName(int finger) { return kFingerNames[finger]; }
const char* PhalangeName(int phalange) { return kPhalangeNames[phalange]; }
const char* FingerDoFName(int dof) { return kFingerDoFNames[dof]; }
} // namespace hand
} // namespace kinemar
