#pragma once
// Packed descriptors of one fixed-function combiner (colour or alpha) of a
// texture stage. 32 bits:
//   0-1    source of argument 1         2-7    operand of argument 1
//   16-17  source of argument 0         18-23  operand of argument 0
//   24-31  result scale
//   15     three-argument form; then 8-9 source of argument 2, 11-12 operand of
//          argument 2 (stored as (operand - 1) / 2), 13-14 operation through
//          {lerp, multiply-add, multiply-add-signed, multiply-subtract}
//   8-14   two-argument form (bit 15 clear): the operation

#include <cstdint>

namespace combiner
{
enum Source
{
    kSrcPrevious = 0,
    kSrcTexture = 1,
    kSrcConstant = 2,
    kSrcPrimaryColor = 3
};

enum Operand
{
    kOperSrcColor = 0,
    kOperSrcAlpha = 1,
    kOperOneMinusSrcColor = 2,
    kOperOneMinusSrcAlpha = 3
};

enum Operation
{
    kOpReplace = 0,
    kOpModulate = 1,
    kOpAdd = 2,
    kOpAddSigned = 3,
    kOpSubtract = 4,
    kOpLerp = 5,
    kOpDot3 = 6,
    kOpDot3Alpha = 7,
    kOpMulAdd = 8,
    kOpMulSub = 9,
    kOpMulAddSigned = 10
};

// allowMulAddSigned false turns the three-argument multiply-add-signed into
// lerp. Operands of argument 2 may come out as 5 or 7; their meaning is the
// device's.
void DecodeTextureCombinerDescriptor(uint32_t descriptor, int& operation, int sources[3], int operands[3], int& scale,
                                     bool allowMulAddSigned);
}
