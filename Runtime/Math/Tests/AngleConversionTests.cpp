// The Euler factors are exactly the literals the transform, rotation-curve and
// tree imposter paths were written with, one float off the nearest ones: a
// rounding "fix" would move stored curves and the angles scripts read.
#include "Runtime/Math/AngleConversion.h"

#include <bit>
#include <cstdint>

static_assert(kEulerDegreesToRadians == 0.0174532942f && kEulerDegreesToRadians == 0.017453294f);
static_assert(kEulerRadiansToDegrees == 57.295776f);
static_assert(std::bit_cast<std::uint32_t>(kDegreesToRadians) == 0x3C8EFA35u);
static_assert(std::bit_cast<std::uint32_t>(kRadiansToDegrees) == 0x42652EE1u);
static_assert(std::bit_cast<std::uint32_t>(kEulerDegreesToRadians) == std::bit_cast<std::uint32_t>(kDegreesToRadians) + 1,
              "the float just above pi/180");
static_assert(std::bit_cast<std::uint32_t>(kEulerRadiansToDegrees) == std::bit_cast<std::uint32_t>(kRadiansToDegrees) - 1,
              "the float just below 180/pi");
