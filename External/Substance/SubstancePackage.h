#pragma once
// The kit's package format, its writer (for tooling and tests) and its
// checking reader (the linker's).
//
// Stored layout. Every field is a little-endian 32-bit word; a string is its
// byte count, the bytes and zero padding to a multiple of 4.
//
//   header  magic "TXSB" (kSubstancePackageMagic), version (1), the total
//           byte size of the package, graph count
//   graph   byte size of the graph (from this word through its last output),
//           prototype name (string),
//           input count, then per input:
//             identifier (non-zero, unique among the package's inputs),
//             kind (0-10, SubstanceInputKind),
//             default value (4 words: float32 for the float kinds, int32 for
//             the integer kinds, zero for the others),
//             name (string)
//           node count, then per node: kind (SubstanceNodeKind), then four
//             parameters, each: source (0: its value, 1: the input named by
//             its identifier), input identifier (an input of this graph when
//             the source is 1, else 0), value (4 float32)
//           output count, then per output: identifier (non-zero, unique
//             among the package's outputs), node index (within the graph)
//
// Inputs with these names drive every node of their graph:
//   "$outputsize"  integer2: the outputs are 2^x by 2^y pixels, each exponent
//                  clamped to 0..12 (9 and 9 without the input)
//   "$randomseed"  integer: the seed of the noise (0 without)
//   "$time"        float: the hue's clock in seconds (0 without)
//
// Nodes and their parameters (p0..p3, four floats each; an input parameter
// gives the input's value as floats, unused components as stored):
//   0 constant colour   p0 colour
//   1 linear gradient   p0 colour at the start, p1 at the end, p2.x < 0.5:
//                       along x, else along y
//   2 checker           p0 and p1 the two colours, p2.x cells per side
//                       (1..4096)
//   3 value noise       p0 low colour, p1 high colour, p2.x lattice cells per
//                       side (1..4096), p2.y added to the seed; tiles, and is
//                       the same for the same seed
//   4 hue               hue = frac("$time" x p0.x), saturation p0.y, value
//                       p0.z, alpha p0.w: one colour for the whole image
//   5 image tint        p0 an image input (source 1), p1 the tint: each pixel
//                       of the image times the tint (black without an image)
// Colours are 0..1 per channel; outputs clamp them to 0..1.
//
// The reader checks every count, size, kind, identifier and index against
// the bytes and the limits below before it allocates anything for them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t
{
    kSubstancePackageMagic = 0x42535854u, // "TXSB"
    kSubstancePackageVersion = 1u
};

// Bounds the reader enforces, so that what a package makes the linker hold
// stays bounded however the counts are written.
enum
{
    kSubstanceMaxGraphs = 1024,
    kSubstanceMaxGraphInputs = 4096,
    kSubstanceMaxGraphNodes = 4096,
    kSubstanceMaxGraphOutputs = 4096,
    kSubstanceMaxNameBytes = 4096,
    kSubstanceMaxOutputSizeLog2 = 12,
    kSubstanceDefaultOutputSizeLog2 = 9,
    kSubstanceMaxCells = 4096
};

enum SubstanceNodeKind
{
    kSubstanceNodeConstant = 0,
    kSubstanceNodeGradient = 1,
    kSubstanceNodeChecker = 2,
    kSubstanceNodeNoise = 3,
    kSubstanceNodeHue = 4,
    kSubstanceNodeImageTint = 5,
    kSubstanceNodeKindCount = 6
};

enum SubstanceParameterSource
{
    kSubstanceParameterValue = 0,
    kSubstanceParameterInput = 1
};

extern const char* const kSubstanceOutputSizeInput; // "$outputsize"
extern const char* const kSubstanceRandomSeedInput; // "$randomseed"
extern const char* const kSubstanceTimeInput;       // "$time"

struct SubstancePackageInput
{
    uint32_t identifier = 0;
    uint32_t kind = 0;
    uint32_t defaultValue[4] = {}; // float32 or int32 bits by kind
    std::string name;
};

struct SubstancePackageParameter
{
    uint32_t source = kSubstanceParameterValue;
    uint32_t inputIdentifier = 0;
    float value[4] = {};
};

struct SubstancePackageNode
{
    uint32_t kind = kSubstanceNodeConstant;
    SubstancePackageParameter parameters[4];
};

struct SubstancePackageOutput
{
    uint32_t identifier = 0;
    uint32_t node = 0;
};

struct SubstancePackageGraph
{
    std::string prototypeName;
    std::vector<SubstancePackageInput> inputs;
    std::vector<SubstancePackageNode> nodes;
    std::vector<SubstancePackageOutput> outputs;
};

// The package's bytes, as given (nothing is checked: tests write wrong ones too).
std::vector<uint8_t> WriteSubstancePackage(const std::vector<SubstancePackageGraph>& graphs);

// 0 with the graphs, or kSubstanceErrorBadData (and graphs empty) for bytes
// that are not a well-formed package.
int ReadSubstancePackage(const void* data, size_t size, std::vector<SubstancePackageGraph>& graphs);

// Helpers for writing packages.
SubstancePackageInput MakeSubstanceFloatInput(uint32_t identifier, uint32_t kind, const char* name, float x, float y = 0,
                                              float z = 0, float w = 0);
SubstancePackageInput MakeSubstanceIntegerInput(uint32_t identifier, uint32_t kind, const char* name, int32_t x, int32_t y = 0,
                                                int32_t z = 0, int32_t w = 0);
SubstancePackageInput MakeSubstanceImageInput(uint32_t identifier, const char* name);
SubstancePackageParameter SubstanceValueParameter(float x, float y = 0, float z = 0, float w = 0);
SubstancePackageParameter SubstanceInputParameter(uint32_t inputIdentifier);
