#pragma once
// The check a loaded controller blob passes before anything evaluates it:
// stored controllers arrive from files and bundles, and the evaluation
// indexes its records by the stored indices without further tests.
#include <cstdint>
#include <string>

namespace kinemar { namespace animation { struct ControllerConstant; } }

// True when every index of the blob lies inside what it indexes; otherwise
// false with the first fault found in `fault`. `clipCount` is the length of
// the controller's clip list, which the leaves' clip slots index.
bool ValidateControllerConstant(const kinemar::animation::ControllerConstant& controller, std::uint32_t clipCount,
                                std::string& fault);
