#pragma once
// The procedural package of the first level's "Panel": one graph, "Panel",
// of a 64 x 64 gradient along x (the panel's texture) and a noise between
// the gradient's two colours. The data folder's writer stores it; the frame
// tests render it with the kit to know the panel's pixels on their own.

#include "External/Substance/SubstanceKit.h"
#include "External/Substance/SubstancePackage.h"

#include <cstdint>
#include <vector>

namespace SampleScene
{
enum : uint32_t
{
    kPanelSizeInput = 301,
    kPanelSeedInput = 302,
    kPanelGradient = 311,
    kPanelNoise = 312
};

// log2 of the outputs' side.
const int kPanelOutputSizeLog2 = 6;
const int kPanelSeed = 3;
const float kPanelFrom[4] = {0.20f, 0.35f, 0.90f, 1.0f};
const float kPanelTo[4] = {0.85f, 0.25f, 0.55f, 1.0f};

inline SubstancePackageGraph SamplePanelGraph()
{
    SubstancePackageGraph graph;
    graph.prototypeName = "Panel";
    graph.inputs = {MakeSubstanceIntegerInput(kPanelSizeInput, kSubstanceInputInteger2, "$outputsize", kPanelOutputSizeLog2,
                                              kPanelOutputSizeLog2),
                    MakeSubstanceIntegerInput(kPanelSeedInput, kSubstanceInputInteger, "$randomseed", kPanelSeed)};
    SubstancePackageNode gradient;
    gradient.kind = kSubstanceNodeGradient;
    gradient.parameters[0] = SubstanceValueParameter(kPanelFrom[0], kPanelFrom[1], kPanelFrom[2], kPanelFrom[3]);
    gradient.parameters[1] = SubstanceValueParameter(kPanelTo[0], kPanelTo[1], kPanelTo[2], kPanelTo[3]);
    SubstancePackageNode noise;
    noise.kind = kSubstanceNodeNoise;
    noise.parameters[0] = gradient.parameters[0];
    noise.parameters[1] = gradient.parameters[1];
    noise.parameters[2] = SubstanceValueParameter(8.0f);
    graph.nodes = {gradient, noise};
    graph.outputs = {{kPanelGradient, 0}, {kPanelNoise, 1}};
    return graph;
}

inline std::vector<uint8_t> WriteSamplePanelPackage()
{
    return WriteSubstancePackage({SamplePanelGraph()});
}
} // namespace SampleScene
