#pragma once
// The procedural-texture kit. Packages of texture graphs, in the kit's own
// format (SubstancePackage.h), are pushed into a linker; the linker renames
// identifiers that collide with ones it holds already, fixes inputs as
// constants, makes shuffled outputs from the channels of graph outputs and
// links the selected ones into one data block. A handle made on that block
// takes input values and renders the outputs it is asked for, on the thread
// that starts it.
//
// Every call returns 0 on success and a non-zero SubstanceErrorCode on
// failure; a failed call changes nothing it was asked to change.
//
// Memory. A handle allocates everything it keeps through its context's
// allocation callbacks (5 and 6; aligned malloc and free while none is set).
// Rendered pixels are given away by substanceHandleGetOutputs and are freed
// by the caller with that same allocator. Contexts and linkers, which have
// no allocation callbacks, use the C++ heap; what they allocate is bounded by
// the size of the packages pushed.
//
// Threads. A context may serve handles on several threads once its
// callbacks are set; one handle or one linker is used by one thread at a
// time. Callbacks run on the thread of the call that fires them.
//
// Records are native structs; where a record has a fixed byte layout of its
// own (the resource and channel records, which hold no pointers) the layout
// is kept and checked below.

#include <cstddef>
#include <cstdint>

struct SubstanceContext;
struct SubstanceHandle;
struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;

enum SubstanceErrorCode
{
    kSubstanceOk = 0,
    kSubstanceErrorInvalidArgument = 1,   // a null pointer, an unknown flag or option
    kSubstanceErrorVersion = 2,           // an interface version or link target not served
    kSubstanceErrorUnknownCallback = 3,   // a callback id this object does not take
    kSubstanceErrorBadData = 4,           // a package or linked block refused
    kSubstanceErrorOutOfMemory = 5,       // the allocation callback returned null
    kSubstanceErrorIndexOutOfRange = 6,   // an input or output index past the last
    kSubstanceErrorUnknownIdentifier = 7, // no input or output has the identifier
    kSubstanceErrorTypeMismatch = 8,      // a value of another kind than the input's
    kSubstanceErrorUnsupportedFormat = 9, // an output format code the kit does not make
    kSubstanceErrorBusy = 10,             // a render is running on the handle
    kSubstanceErrorNoResult = 11          // the output has no rendered image to hand out
};

// Interface versions and the link target the calls take.
enum : unsigned
{
    kSubstanceContextVersion = 0x10003,
    kSubstanceLinkerVersion = 0x10001,
    kSubstanceLinkTarget = 19
};

// Callback ids. Context: 2, 3, 5, 6, 9, 10. Linker context: 4.
enum SubstanceCallbackId
{
    kSubstanceCallbackOutputCompleted = 2,
    kSubstanceCallbackOutOfMemory = 3,
    kSubstanceCallbackIdentifierCollision = 4,
    kSubstanceCallbackMalloc = 5,
    kSubstanceCallbackFree = 6,
    kSubstanceCallbackInputImageLock = 9,
    kSubstanceCallbackInputImageUnlock = 10
};

// Input kinds: 0-3 float with 1-4 components, 4 integer, 5 image, 6 and 7
// kinds the kit stores but renders nothing from, 8-10 integer with 2-4
// components.
enum SubstanceInputKind
{
    kSubstanceInputFloat = 0,
    kSubstanceInputFloat2 = 1,
    kSubstanceInputFloat3 = 2,
    kSubstanceInputFloat4 = 3,
    kSubstanceInputInteger = 4,
    kSubstanceInputImage = 5,
    kSubstanceInputString = 6,
    kSubstanceInputFont = 7,
    kSubstanceInputInteger2 = 8,
    kSubstanceInputInteger3 = 9,
    kSubstanceInputInteger4 = 10,
    kSubstanceInputKindCount = 11
};

// Numeric components of a kind; 0 for image, string, font and unknown kinds.
int SubstanceInputComponentCount(unsigned kind);
// Kinds whose values are int32 (4, 8, 9, 10).
bool SubstanceInputIsInteger(unsigned kind);

// Pixel formats of texture records and image descriptors.
enum SubstancePixelFormat
{
    kSubstancePixelRGBA8 = 0,
    kSubstancePixelDXT1 = 1,
    kSubstancePixelRGB8 = 8,
    kSubstancePixelDXT3 = 9,
    kSubstancePixelL8 = 12,
    kSubstancePixelRGBA16 = 16,
    kSubstancePixelDXT5 = 17,
    kSubstancePixelRGB16 = 24
};

// Flags of the push calls.
enum : unsigned
{
    kSubstancePushHint = 0x800,     // announce a change to come; nothing is set
    kSubstanceOutputsByIdentifier = 2 // output lists name outputs by identifier
};

// Options of substanceLinkerHandleSelectOutputs.
enum : unsigned
{
    kSubstanceSelectOne = 1, // select the graph output with the identifier
    kSubstanceSelectNone = 2 // clear the selection (identifier ignored)
};

// substanceLinkerHandleCreateOutput's option: channels taken from the record.
enum : unsigned
{
    kSubstanceCreateShuffled = 2
};

// The texture record a rendered output is handed out in: every mipmap level,
// largest first, each as large as its format's block rule makes it (1 x 1
// and up; DXT levels of at least one 4 x 4 block).
struct SubstanceTextureRecord
{
    void* buffer;
    uint16_t width;        // level 0
    uint16_t height;
    uint8_t pixelFormat;   // SubstancePixelFormat
    uint8_t channelsOrder; // 0: the format's own order
    uint8_t mipmapCount;   // levels in buffer, 1 and up
};

// An image input's value. The caller pushes a pointer to one and keeps it
// alive while the handle may render; when the kit renders an output that
// reads the image, it asks for pixels through callback 9 with a descriptor
// of its preferred size and format, then reads the pushed descriptor's
// buffer (level0Width x level0Height pixels of pixelFormat, rows top first).
// Buffers of formats the kit does not read give black.
struct SubstanceTextureInput_
{
    SubstanceTextureRecord texture;
    uint32_t level0Width;
    uint32_t level0Height;
    uint8_t pixelFormat;
    uint8_t mipmapCount;
};

// The hardware resources a handle renders with: which processors it may use
// and its working-memory budget.
struct SubstanceResourceRecord
{
    uint32_t reserved0;
    uint8_t processorUsage[32]; // per processor: 9 use it, 1 do not
    uint8_t reserved1[32];
    uint32_t memoryBudget;      // bytes; 0: no limit
    uint8_t reserved2[16];
};
static_assert(sizeof(SubstanceResourceRecord) == 88 && offsetof(SubstanceResourceRecord, processorUsage) == 4 &&
                  offsetof(SubstanceResourceRecord, memoryBudget) == 68,
              "the resource record's layout is fixed");

// How a shuffled output takes its four channels (red, green, blue, alpha in
// memory order) from graph outputs. With useLevels set each channel is
// rangeLow + source x (rangeHigh - rangeLow); else the source as it is.
struct SubstanceChannelRecord
{
    struct Slot
    {
        uint32_t sourceOutput;  // identifier of a graph output in the linker
        uint32_t sourceChannel; // 0 red, 1 green, 2 blue, 3 alpha
        float rangeLow;
        float rangeHigh;
    };
    Slot slots[4];
    uint32_t useLevels; // 0 or 1
};
static_assert(sizeof(SubstanceChannelRecord) == 68, "the channel record's layout is fixed");

// What a handle tells of one input; the name stays valid while the handle lives.
struct SubstanceInputDescription
{
    uint32_t inputIdentifier;
    uint32_t inputKind;       // SubstanceInputKind
    const char* name;
    uint32_t defaultValue[4]; // float or int32 bits by kind
};

struct SubstanceOutputDescription
{
    uint32_t outputIdentifier;
    uint32_t formatCode; // as created: 0 RGBA8, 1 DXT1, 17 DXT5
    uint32_t mipmaps;    // as created: 0 the full chain
};

// Callback signatures, by id.
typedef void (*SubstanceOutputCompletedCallback)(SubstanceHandle* handle, unsigned outputIndex, size_t jobUserData);
// The work of a start does not fit the memory budget. The callback may raise
// the budget (substanceHandleSwitchHard) before it returns; the kit asks
// again while the budget grows, then renders regardless.
typedef void (*SubstanceOutOfMemoryCallback)(SubstanceHandle* handle, int memoryType);
// kind 0: an output identifier, 1: an input identifier was renamed while pushing.
typedef void (*SubstanceIdentifierCollisionCallback)(SubstanceLinkerHandle* linker, unsigned kind, unsigned previousIdentifier,
                                                     unsigned newIdentifier);
typedef void* (*SubstanceMallocCallback)(size_t byteCount, size_t alignment);
typedef void (*SubstanceFreeCallback)(void* block);
// current: the descriptor pushed as the input's value (null when none was
// pushed); preferred: what the kit would like the caller to put there.
typedef void (*SubstanceInputImageLockCallback)(SubstanceHandle* handle, size_t jobUserData, unsigned inputIndex,
                                                SubstanceTextureInput_* current, const SubstanceTextureInput_* preferred);
typedef void (*SubstanceInputImageUnlockCallback)(SubstanceHandle* handle, size_t jobUserData, unsigned inputIndex,
                                                  SubstanceTextureInput_* current);

// ---- Rendering context ------------------------------------------------------
// userData is kept for the caller; reserved must be 0.
int substanceContextInitImpl(SubstanceContext** context, void* userData, unsigned version, unsigned reserved);
// Ids 2, 3, 5, 6, 9 and 10; null clears the callback. Set the allocation
// callbacks before any handle is made.
int substanceContextSetCallback(SubstanceContext* context, unsigned callbackId, void* function);
// The pixel format of the descriptors callback 9 prefers: RGBA8 unless
// changed here (any byte; tests ask for the 16-bit formats).
int substanceContextSetPreferredImageFormat(SubstanceContext* context, unsigned pixelFormat);
void* substanceContextGetUserData(const SubstanceContext* context);
// Every handle of the context is released first.
int substanceContextRelease(SubstanceContext* context);

// ---- Handles ------------------------------------------------------------------
// data: a block made by substanceLinkerHandleLink, kept alive and unchanged
// while the handle lives; size 0 takes the size the block states. resources:
// null or the first resource record.
int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const unsigned char* data, size_t size,
                        const SubstanceResourceRecord* resources);
int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned inputIndex, SubstanceInputDescription* description);
int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned outputIndex, SubstanceOutputDescription* description);
// flags 0 sets the value: float32[4] for the float kinds, int32[4] for the
// integer kinds (the input's component count is read), a
// SubstanceTextureInput_* for images. kSubstancePushHint announces a change
// and reads no value. inputKind must be the input's kind.
int substanceHandlePushSetInput(SubstanceHandle* handle, unsigned flags, unsigned inputIndex, unsigned inputKind,
                                const void* value, size_t jobUserData);
// flags kSubstanceOutputsByIdentifier queues the outputs for the next start;
// with kSubstancePushHint too they are only announced.
int substanceHandlePushOutputs(SubstanceHandle* handle, unsigned flags, const unsigned* outputIdentifiers, unsigned count,
                               size_t jobUserData);
int substanceHandleSwitchHard(SubstanceHandle* handle, unsigned flags, const SubstanceResourceRecord* resources,
                              unsigned reserved1, unsigned reserved2);
// Renders every queued output before it returns: first callback 9 and 10
// for each image input the outputs read, then per output its image and
// callback 2. Results not taken by the next start are freed then.
int substanceHandleStart(SubstanceHandle* handle, unsigned flags);
// Drops outputs queued and not started.
int substanceHandleFlush(SubstanceHandle* handle);
// flags kSubstanceOutputsByIdentifier, count 1: hands out the output's
// rendered image; the buffer becomes the caller's.
int substanceHandleGetOutputs(SubstanceHandle* handle, unsigned flags, unsigned outputIdentifier, unsigned count,
                              SubstanceTextureRecord* texture);
// The resource record in force (for tests and tools).
int substanceHandleGetResources(const SubstanceHandle* handle, SubstanceResourceRecord* resources);
int substanceHandleRelease(SubstanceHandle* handle);

// ---- Linker -------------------------------------------------------------------
int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned version, unsigned target);
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned callbackId, void* function);
int substanceLinkerContextRelease(SubstanceLinkerContext* context);

int substanceLinkerHandleInit(SubstanceLinkerHandle** linker, SubstanceLinkerContext* context);
// Checks and adds every graph of the package; the data is copied. An input
// or output identifier that the linker holds already gets a new one,
// reported through callback 4. A refused package adds nothing.
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* linker, const void* data, size_t size);
// The input (by its identifier in the linker) becomes a constant of the
// given value (float kinds take the integers as floats) and leaves the
// linked inputs.
int substanceLinkerConstifyInput(SubstanceLinkerHandle* linker, unsigned inputIdentifier, const int value[4]);
// A new output of the given format code (0 RGBA8, 1 DXT1, 17 DXT5) and
// mipmap count (0 the full chain) whose channels come from graph outputs;
// its identifier is written to outputIdentifier. The sources are resolved
// when linking.
int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle* linker, unsigned* outputIdentifier, unsigned formatCode,
                                      unsigned mipmaps, unsigned options, const SubstanceChannelRecord* channels);
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* linker, unsigned option, unsigned outputIdentifier);
// Links every created output whose sources are all selected graph outputs
// (of one graph); with no output created, every graph output as it is
// (RGBA8, one level, under its own identifier). The block stays valid until the linker links again or is
// released.
int substanceLinkerHandleLink(SubstanceLinkerHandle* linker, const unsigned char** data, size_t* size);
int substanceLinkerHandleRelease(SubstanceLinkerHandle* linker);
