/*
 * Returns the name of a finger, phalange or finger muscle by direct table lookup; the unsigned
 * index is not checked, and a negative int passed in becomes a huge one.
 */
#include "Runtime/kinemar/human/HandPose.h"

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

const char* FingerName(unsigned finger) { return kFingerNames[finger]; }
const char* PhalangeName(unsigned phalange) { return kPhalangeNames[phalange]; }
const char* FingerDoFName(unsigned dof) { return kFingerDoFNames[dof]; }
} // namespace hand
} // namespace kinemar
