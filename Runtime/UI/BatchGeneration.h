#pragma once
// Turns a canvas's instructions into the meshes it draws: sorted for
// batching, cut into runs of one material and texture, each run one
// sub-mesh of a "BatchedMesh" with its vertices in canvas space, coloured
// and alpha-multiplied, and quad indices. A mesh holds at most 65535
// vertices, so a canvas may own several. Main thread only.

#include "Runtime/UI/BatchOutput.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

namespace UI
{
struct UIInstruction;

// One run of sorted instructions drawn as one sub-mesh.
struct BatchInstructions
{
    std::int32_t vertexCount;            // 0 for a placeholder
    const UIInstruction* firstInstruction; // inside the sorted array
    std::int32_t instructionCount;
    bool batchable;                      // false for a nested canvas's placeholder
};

enum
{
    kMaxUIVerticesPerMesh = 65535
};

// Rebuilds every output of one canvas from its instructions.
void CreateBatchOutput(const UIInstruction* instructions, int count, float canvasAlpha, std::map<unsigned, BatchOutput>& outputs);
// Appends the runs of the sorted instructions [first, end).
void PrepareBatches(const UIInstruction* first, const UIInstruction* end, dynamic_array<BatchInstructions>& runs);
// Fills one run starting at first; returns the instruction after it.
const UIInstruction* PrepareBatchData(const UIInstruction* first, const UIInstruction* end, BatchInstructions& run);
// Writes the runs into one output and its mesh.
void GenerateInternalBatch(const BatchInstructions* runs, BatchOutput& output, int runCount, float canvasAlpha);
// Gives the output a "BatchedMesh" when it has none.
void EnsureBatchMesh(BatchOutput& output);
} // namespace UI
