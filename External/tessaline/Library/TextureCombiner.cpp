/*
 * Unpacks a 32-bit combiner word into an operation, a scale and three source and operand pairs,
 * with bit 15 choosing between two layouts of the middle bits.
 */
#include "External/tessaline/Library/TextureCombiner.h"

namespace combiner
{
namespace
{
const int kBlendFuncTable[4] = {kOpLerp, kOpMulAdd, kOpMulAddSigned, kOpMulSub};
}

void DecodeTextureCombinerDescriptor(uint32_t descriptor, int& operation, int sources[3], int operands[3], int& scale,
                                     bool allowMulAddSigned)
{
    sources[0] = int((descriptor >> 16) & 0x3);
    operands[0] = int((descriptor >> 18) & 0x3F);
    sources[1] = int(descriptor & 0x3);
    operands[1] = int((descriptor >> 2) & 0x3F);
    scale = int(descriptor >> 24);

    // A low half of 0xC800 holds func 2, source 0 and stored operand 1: that gives operand 3 and
    // multiply-add-signed, or lerp when that is not allowed.
    if (descriptor & 0x8000)
    {
        sources[2] = int((descriptor >> 8) & 0x3);
        operands[2] = int((descriptor >> 11) & 0x3) * 2 + 1;
        const int func = int((descriptor >> 13) & 0x3);
        operation = kBlendFuncTable[func];
        if (func == 2 && !allowMulAddSigned)
            operation = kOpLerp;
    }
    else
    {
        operation = int((descriptor >> 8) & 0x7F);
        sources[2] = 0;
        operands[2] = 0;
    }
}
}
