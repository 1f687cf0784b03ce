/*
 * Gives the kit and its callers one shared vocabulary, with no functions of its own and just
 * forward declarations of the kit's classes. A caller fills in plain records, joins mode bits and
 * hands over callbacks, and gets a result code back. The memory layer and the mixer branch on the
 * same values: a memory type helps choose between the callbacks and the C heap, and a sound format
 * selects the sample decoder. The DSP callbacks meet in one state record, which the mixer passes
 * to a unit's read callback at each run.
 */
#pragma once
// The audio kit's plain types: results, flags, enumerations, records and
// callback signatures. The numbers of FMOD_SOUND_TYPE, FMOD_SOUND_FORMAT and
// FMOD_SPEAKERMODE are stored in clip and settings files, and the mode bits
// are compared by callers: none of these values may change.

#include <cstdint>

namespace FMOD { class System; class Sound; class Channel; class ChannelGroup; class DSP; }

// Success is 0, so a caller tests against FMOD_OK. The mixer takes two of the codes as states of a
// compressed sound rather than failures: FMOD_ERR_FILE_EOF sends a looping sound back to its
// start, and FMOD_ERR_NOTREADY makes the voice wait instead of ending.
enum FMOD_RESULT : int
{
    FMOD_OK = 0,
    // The numbers run on from 1, five to a line, so a code inserted in the middle renumbers all
    // that follow and breaks the match with texts looked up by number. FMOD_ERR_FILE_EOF, second
    // on the fifth of these lines, is 4 * 5 + 2 = 22.
    FMOD_ERR_ALREADYLOCKED, FMOD_ERR_BADCOMMAND, FMOD_ERR_CDDA_DRIVERS, FMOD_ERR_CDDA_INIT, FMOD_ERR_CDDA_INVALID_DEVICE,
    FMOD_ERR_CDDA_NOAUDIO, FMOD_ERR_CDDA_NODEVICES, FMOD_ERR_CDDA_NODISC, FMOD_ERR_CDDA_READ, FMOD_ERR_CHANNEL_ALLOC,
    FMOD_ERR_CHANNEL_STOLEN, FMOD_ERR_COM, FMOD_ERR_DMA, FMOD_ERR_DSP_CONNECTION, FMOD_ERR_DSP_FORMAT,
    FMOD_ERR_DSP_NOTFOUND, FMOD_ERR_DSP_RUNNING, FMOD_ERR_DSP_TOOMANYCONNECTIONS, FMOD_ERR_FILE_BAD, FMOD_ERR_FILE_COULDNOTSEEK,
    FMOD_ERR_FILE_DISKEJECTED, FMOD_ERR_FILE_EOF, FMOD_ERR_FILE_NOTFOUND, FMOD_ERR_FILE_UNWANTED, FMOD_ERR_FORMAT,
    FMOD_ERR_HTTP, FMOD_ERR_HTTP_ACCESS, FMOD_ERR_HTTP_PROXY_AUTH, FMOD_ERR_HTTP_SERVER_ERROR, FMOD_ERR_HTTP_TIMEOUT,
    FMOD_ERR_INITIALIZATION, FMOD_ERR_INITIALIZED, FMOD_ERR_INTERNAL, FMOD_ERR_INVALID_ADDRESS, FMOD_ERR_INVALID_FLOAT,
    FMOD_ERR_INVALID_HANDLE, FMOD_ERR_INVALID_PARAM, FMOD_ERR_INVALID_POSITION, FMOD_ERR_INVALID_SPEAKER, FMOD_ERR_INVALID_SYNCPOINT,
    FMOD_ERR_INVALID_VECTOR, FMOD_ERR_MAXAUDIBLE, FMOD_ERR_MEMORY, FMOD_ERR_MEMORY_CANTPOINT, FMOD_ERR_MEMORY_SRAM,
    FMOD_ERR_NEEDS2D, FMOD_ERR_NEEDS3D, FMOD_ERR_NEEDSHARDWARE, FMOD_ERR_NEEDSSOFTWARE, FMOD_ERR_NET_CONNECT,
    FMOD_ERR_NET_SOCKET_ERROR, FMOD_ERR_NET_URL, FMOD_ERR_NET_WOULD_BLOCK, FMOD_ERR_NOTREADY, FMOD_ERR_OUTPUT_ALLOCATED,
    FMOD_ERR_OUTPUT_CREATEBUFFER, FMOD_ERR_OUTPUT_DRIVERCALL, FMOD_ERR_OUTPUT_ENUMERATION, FMOD_ERR_OUTPUT_FORMAT, FMOD_ERR_OUTPUT_INIT,
    FMOD_ERR_OUTPUT_NOHARDWARE, FMOD_ERR_OUTPUT_NOSOFTWARE, FMOD_ERR_PAN, FMOD_ERR_PLUGIN, FMOD_ERR_PLUGIN_INSTANCES,
    FMOD_ERR_PLUGIN_MISSING, FMOD_ERR_PLUGIN_RESOURCE, FMOD_ERR_PRELOADED, FMOD_ERR_PROGRAMMERSOUND, FMOD_ERR_RECORD,
    FMOD_ERR_REVERB_INSTANCE, FMOD_ERR_SUBSOUND_ALLOCATED, FMOD_ERR_SUBSOUND_CANTMOVE, FMOD_ERR_SUBSOUND_MODE, FMOD_ERR_SUBSOUNDS,
    FMOD_ERR_TAGNOTFOUND, FMOD_ERR_TOOMANYCHANNELS, FMOD_ERR_UNIMPLEMENTED, FMOD_ERR_UNINITIALIZED, FMOD_ERR_UNSUPPORTED,
    FMOD_ERR_UPDATE, FMOD_ERR_VERSION, FMOD_ERR_EVENT_FAILED, FMOD_ERR_EVENT_INFOONLY, FMOD_ERR_EVENT_INTERNAL,
    FMOD_ERR_EVENT_MAXSTREAMS, FMOD_ERR_EVENT_MISMATCH, FMOD_ERR_EVENT_NAMECONFLICT, FMOD_ERR_EVENT_NOTFOUND, FMOD_ERR_EVENT_NEEDSSIMPLE,
    FMOD_ERR_EVENT_GUIDCONFLICT, FMOD_ERR_EVENT_ALREADY_LOADED, FMOD_ERR_MUSIC_UNINITIALIZED, FMOD_ERR_MUSIC_NOTFOUND, FMOD_ERR_MUSIC_NOCALLBACK,
    FMOD_RESULT_COUNT // 96: the published texts cover 0 to 95
};

// Stored in clip files.
enum FMOD_SOUND_TYPE : int
{
    FMOD_SOUND_TYPE_UNKNOWN = 0, FMOD_SOUND_TYPE_AIFF = 2, FMOD_SOUND_TYPE_IT = 10, FMOD_SOUND_TYPE_MOD = 12,
    FMOD_SOUND_TYPE_MPEG = 13, FMOD_SOUND_TYPE_OGGVORBIS = 14, FMOD_SOUND_TYPE_RAW = 16, FMOD_SOUND_TYPE_S3M = 17,
    FMOD_SOUND_TYPE_USER = 19, FMOD_SOUND_TYPE_WAV = 20, FMOD_SOUND_TYPE_XM = 21, FMOD_SOUND_TYPE_XMA = 22,
};

// Stored in clip files.
enum FMOD_SOUND_FORMAT : int
{
    // Signed integers of 8 to 32 bits, then 32-bit float; SampleToFloat scales the integers to the
    // range -1 to 1. NONE has no sample layout: SampleToFloat answers 0 for it, and MixSample
    // reports the voice as finished at once.
    FMOD_SOUND_FORMAT_NONE = 0, FMOD_SOUND_FORMAT_PCM8 = 1, FMOD_SOUND_FORMAT_PCM16 = 2, FMOD_SOUND_FORMAT_PCM24 = 3,
    FMOD_SOUND_FORMAT_PCM32 = 4, FMOD_SOUND_FORMAT_PCMFLOAT = 5,
};

// Stored in the audio settings. Mode 7 is a matrix-encoded surround that
// reaches the device as stereo.
enum FMOD_SPEAKERMODE : int
{
    // MAX bounds the range and is no mode itself: the modes are 0 to 7.
    FMOD_SPEAKERMODE_RAW = 0, FMOD_SPEAKERMODE_MONO = 1, FMOD_SPEAKERMODE_STEREO = 2, FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4, FMOD_SPEAKERMODE_5POINT1 = 5, FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_PROLOGIC = 7, FMOD_SPEAKERMODE_MAX = 8,
};

enum FMOD_OUTPUTTYPE : int
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0, FMOD_OUTPUTTYPE_UNKNOWN = 1, FMOD_OUTPUTTYPE_NOSOUND = 2, FMOD_OUTPUTTYPE_WAVWRITER = 3,
    FMOD_OUTPUTTYPE_NOSOUND_NRT = 4, FMOD_OUTPUTTYPE_WAVWRITER_NRT = 5, FMOD_OUTPUTTYPE_OPENAL = 6,
    // Renders only when System::renderLoopback asks, through OpenAL's loopback device.
    FMOD_OUTPUTTYPE_LOOPBACK = 7,
};

// Each unit is a bit of its own, so several can be joined in one mask. PCM counts frames and
// PCMBYTES the decoded bytes: 100 frames of 16-bit stereo are 100 PCM and 400 PCMBYTES.
enum FMOD_TIMEUNIT : unsigned
{
    FMOD_TIMEUNIT_MS = 1, FMOD_TIMEUNIT_PCM = 2, FMOD_TIMEUNIT_PCMBYTES = 4, FMOD_TIMEUNIT_RAWBYTES = 8,
};

// The two DSPCLOCK kinds are absolute times on the mixer clock, counted in output frames, not
// delays from now. The mixer honours them to the frame: in a block that begins at clock 1000, a
// start of 1100 leaves 100 silent frames first.
enum FMOD_DELAYTYPE : int
{
    FMOD_DELAYTYPE_END_MS = 0, FMOD_DELAYTYPE_DSPCLOCK_START = 1, FMOD_DELAYTYPE_DSPCLOCK_END = 2,
};

enum FMOD_OPENSTATE : int
{
    FMOD_OPENSTATE_READY = 0, FMOD_OPENSTATE_LOADING = 1, FMOD_OPENSTATE_ERROR = 2, FMOD_OPENSTATE_CONNECTING = 3,
    FMOD_OPENSTATE_BUFFERING = 4,
};

// Both are negative, so neither can be mistaken for a real channel index, which counts from 0.
enum FMOD_CHANNELINDEX : int { FMOD_CHANNEL_FREE = -1, FMOD_CHANNEL_REUSE = -2 };

enum FMOD_DSP_FFT_WINDOW : int
{
    FMOD_DSP_FFT_WINDOW_RECT = 0, FMOD_DSP_FFT_WINDOW_TRIANGLE, FMOD_DSP_FFT_WINDOW_HAMMING, FMOD_DSP_FFT_WINDOW_HANNING,
    FMOD_DSP_FFT_WINDOW_BLACKMAN, FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS,
};

enum FMOD_DSP_RESAMPLER : int
{
    FMOD_DSP_RESAMPLER_NOINTERP = 0, FMOD_DSP_RESAMPLER_LINEAR = 1, FMOD_DSP_RESAMPLER_CUBIC = 2, FMOD_DSP_RESAMPLER_SPLINE = 3,
};

// Memory types the allocation callbacks receive.
enum : unsigned
{
    // Separate bits, because FMOD_Memory_Initialize takes a mask of the types that go to the
    // callbacks. NORMAL has no bit to test, so UsesCallbacks counts it as selected by any mask. A
    // mask of 0x4 sends NORMAL and SAMPLEDATA blocks to the callbacks and STREAM_DECODE blocks to
    // malloc.
    FMOD_MEMORY_NORMAL = 0x0, FMOD_MEMORY_STREAM_FILE = 0x1, FMOD_MEMORY_STREAM_DECODE = 0x2, FMOD_MEMORY_SAMPLEDATA = 0x4,
    FMOD_MEMORY_DSP_OUTPUTBUFFER = 0x8, FMOD_MEMORY_ALL = 0xFFFFFFFF,
};

typedef unsigned FMOD_MODE;
// With an unsigned base, flags joined by | give an unsigned value that is an FMOD_MODE without a
// cast.
enum : FMOD_MODE
{
    // DEFAULT is 0 and cannot be tested with &. The mixer reads two of these bits from a voice:
    // LOOP_NORMAL makes it go on from the start when the sound runs out, and 3D blends the 3D pan
    // with the plain one.
    FMOD_DEFAULT = 0x0, FMOD_LOOP_OFF = 0x1, FMOD_LOOP_NORMAL = 0x2, FMOD_LOOP_BIDI = 0x4, FMOD_2D = 0x8, FMOD_3D = 0x10,
    FMOD_HARDWARE = 0x20, FMOD_SOFTWARE = 0x40, FMOD_CREATESTREAM = 0x80, FMOD_CREATESAMPLE = 0x100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200, FMOD_OPENUSER = 0x400, FMOD_OPENMEMORY = 0x800, FMOD_OPENRAW = 0x1000,
    FMOD_OPENONLY = 0x2000, FMOD_ACCURATETIME = 0x4000, FMOD_MPEGSEARCH = 0x8000, FMOD_NONBLOCKING = 0x10000,
    FMOD_UNIQUE = 0x20000, FMOD_3D_HEADRELATIVE = 0x40000, FMOD_3D_WORLDRELATIVE = 0x80000,
    FMOD_3D_LOGROLLOFF = 0x100000, FMOD_3D_LINEARROLLOFF = 0x200000, FMOD_UNICODE = 0x1000000,
    FMOD_IGNORETAGS = 0x2000000, FMOD_3D_CUSTOMROLLOFF = 0x4000000, FMOD_OPENMEMORY_POINT = 0x10000000,
};

typedef unsigned FMOD_INITFLAGS;
enum : FMOD_INITFLAGS
{
    // NORMAL is the absence of the other bits. The list is not in order of value, so look through
    // all of it before giving a new flag a bit.
    FMOD_INIT_NORMAL = 0x0, FMOD_INIT_STREAM_FROM_UPDATE = 0x1, FMOD_INIT_3D_RIGHTHANDED = 0x2,
    FMOD_INIT_ENABLE_PROFILE = 0x20, FMOD_INIT_SOFTWARE_DISABLE = 0x4, FMOD_INIT_DSPCLOCK_FROM_OUTPUT = 0x400000,
};

typedef unsigned FMOD_CAPS;
enum : FMOD_CAPS
{
    // One bit per sample format, so a format a driver offers is found with a single & and several
    // can be reported together.
    FMOD_CAPS_NONE = 0x0, FMOD_CAPS_OUTPUT_MULTICHANNEL = 0x4, FMOD_CAPS_OUTPUT_FORMAT_PCM8 = 0x8, FMOD_CAPS_OUTPUT_FORMAT_PCM16 = 0x10,
    FMOD_CAPS_OUTPUT_FORMAT_PCM24 = 0x20, FMOD_CAPS_OUTPUT_FORMAT_PCM32 = 0x40, FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT = 0x80
};

typedef int FMOD_SYSTEM_CALLBACKTYPE;
enum : int
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
    // A unit's output or memory turned NaN or infinite and was silenced and
    // cleared: data1 is the unit made by createDSPByType, or null for the
    // whole mix (a user unit's NaN) and the reverb zones' reverb.
    FMOD_SYSTEM_CALLBACKTYPE_NONFINITERESET = 1
};

struct FMOD_VECTOR
{
    float x, y, z;
};

// The size includes the kit's 16-byte header, so a request for 100 bytes arrives as 116. A null
// result is passed on to the kit's caller as a failed allocation. The payload begins 16 bytes into
// the block, so it is as aligned as the returned pointer, up to 16 bytes.
typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned size, unsigned type, const char* sourcestr);
// It must carry the old bytes over, header included, because KitRealloc reads the kind from the
// moved block. When it returns null the old block has to stay valid, since the kit's caller still
// holds it.
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* ptr, unsigned size, unsigned type, const char* sourcestr);
// Gets the start of the block as the alloc or realloc callback returned it, not the payload
// pointer 16 bytes further on.
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* ptr, unsigned type, const char* sourcestr);

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void* data2);
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD::Channel* channel, float distance);

// The handle written here is what the close, read and seek callbacks are given to tell one open
// file from another.
typedef FMOD_RESULT (*FMOD_FILE_OPENCALLBACK)(const char* name, int unicode, unsigned* filesize, void** handle, void** userdata);
typedef FMOD_RESULT (*FMOD_FILE_CLOSECALLBACK)(void* handle, void* userdata);
// bytesread carries the amount really delivered, which can be less than sizebytes at the end of
// the file.
typedef FMOD_RESULT (*FMOD_FILE_READCALLBACK)(void* handle, void* buffer, unsigned sizebytes, unsigned* bytesread, void* userdata);
typedef FMOD_RESULT (*FMOD_FILE_SEEKCALLBACK)(void* handle, unsigned pos, void* userdata);

typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD::Sound* sound, void* data, unsigned datalen);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD::Sound* sound, int subsound, unsigned position, FMOD_TIMEUNIT postype);

// The creation record of createSound; callers set cbsize to its sizeof.
struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned length;                 // bytes of memory or user data; 0: all
    unsigned fileoffset;             // where the sound starts inside the file or memory
    int numchannels;                 // raw and user sounds
    int defaultfrequency;            // raw and user sounds
    FMOD_SOUND_FORMAT format;        // raw and user sounds
    unsigned decodebuffersize;       // bytes of PCM decoded ahead per read
    int initialsubsound;
    int numsubsounds;
    // The pointer does not tell how long the list is: inclusionlistnum must be set with it.
    int* inclusionlist;
    int inclusionlistnum;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    void* nonblockcallback;
    const char* dlsname;
    const char* encryptionkey;
    int maxpolyphony;
    void* userdata;                  // Sound::getUserData
    FMOD_SOUND_TYPE suggestedsoundtype;
    FMOD_FILE_OPENCALLBACK useropen;
    FMOD_FILE_CLOSECALLBACK userclose;
    FMOD_FILE_READCALLBACK userread;
    FMOD_FILE_SEEKCALLBACK userseek;
};

// KitMemoryKind has a kind for 13 of these members, streambuffer and reverb among them. A member
// without a kind has no KitMemoryOfKind total to fill it from.
struct FMOD_MEMORY_USAGE_DETAILS
{
    unsigned other, string, system, plugins, output, channel, channelgroup, codec, file, sound, secondaryram,
        soundgroup, streambuffer, dspconnection, dsp, dspcodec, profile, recordbuffer, reverb, reverbchannelprops,
        geometry, syncpoint, eventsystem, musicsystem, fev, memoryfsb, eventproject, eventgroupi, soundbankclass,
        soundbanklist, streaminstance, sounddefclass, sounddefdefclass, sounddefpool, reverbdef, eventreverb,
        userproperty, eventinstance, eventinstance_complex, eventinstance_simple, eventinstance_layer,
        eventinstance_sound, eventenvelope, eventenvelopedef, eventparameter, eventcategory, eventenvelopepoint,
        eventinstancepool;
};

// A unit of the DSP graph that the engine writes. The read callback runs on
// the mixer thread with in = out = the mixer's channels and length at most
// the DSP buffer length.
struct FMOD_DSP_STATE;
// Create, release and reset get nothing but the state, so a unit reaches its own data through
// state->plugindata.
typedef FMOD_RESULT (*FMOD_DSP_CREATECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RELEASECALLBACK)(FMOD_DSP_STATE* state);
typedef FMOD_RESULT (*FMOD_DSP_RESETCALLBACK)(FMOD_DSP_STATE* state);
// length counts frames, so a buffer holds length * channels interleaved floats: 512 frames of
// stereo are 1024 floats. The mixer passes separate buffers, so writing outbuffer leaves inbuffer
// intact. In a chain, a result other than FMOD_OK discards the output and lets the input pass
// unchanged.
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* inbuffer, float* outbuffer, unsigned length, int inchannels, int outchannels);
// index is one of the unit's own parameter numbers, such as FMOD_DSP_ECHO_DELAY for an echo.
typedef FMOD_RESULT (*FMOD_DSP_SETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float value);
typedef FMOD_RESULT (*FMOD_DSP_GETPARAMCALLBACK)(FMOD_DSP_STATE* state, int index, float* value, char* valuestr);

struct FMOD_DSP_DESCRIPTION
{
    // Room for 31 characters and the terminating zero.
    char name[32];
    unsigned version;
    int channels;                    // 0: the mixer's
    FMOD_DSP_CREATECALLBACK create;
    FMOD_DSP_RELEASECALLBACK release;
    FMOD_DSP_RESETCALLBACK reset;
    // May be null: a chain then skips the unit, and a voice that plays the unit as its source
    // gives silence.
    FMOD_DSP_READCALLBACK read;
    void* setposition;
    int numparameters;
    void* paramdesc;
    FMOD_DSP_SETPARAMCALLBACK setparameter;
    FMOD_DSP_GETPARAMCALLBACK getparameter;
    void* config;
    int configwidth, configheight;
    void* userdata;
};

struct FMOD_DSP_STATE
{
    FMOD::DSP* instance;             // the unit the callback runs for
    // The mixer hands the same state record to each read of a unit, so what a callback keeps here
    // is still there for the next block.
    void* plugindata;
    unsigned short speakermask;
};

namespace FMOD { class Reverb; }

// The built-in units createDSPByType makes.
enum FMOD_DSP_TYPE : int
{
    FMOD_DSP_TYPE_UNKNOWN = 0, FMOD_DSP_TYPE_MIXER = 1, FMOD_DSP_TYPE_OSCILLATOR = 2, FMOD_DSP_TYPE_LOWPASS = 3,
    FMOD_DSP_TYPE_ITLOWPASS = 4, FMOD_DSP_TYPE_HIGHPASS = 5, FMOD_DSP_TYPE_ECHO = 6, FMOD_DSP_TYPE_FLANGE = 7,
    FMOD_DSP_TYPE_DISTORTION = 8, FMOD_DSP_TYPE_NORMALIZE = 9, FMOD_DSP_TYPE_PARAMEQ = 10, FMOD_DSP_TYPE_PITCHSHIFT = 11,
    FMOD_DSP_TYPE_CHORUS = 12, FMOD_DSP_TYPE_VSTPLUGIN = 13, FMOD_DSP_TYPE_WINAMPPLUGIN = 14, FMOD_DSP_TYPE_ITECHO = 15,
    FMOD_DSP_TYPE_COMPRESSOR = 16, FMOD_DSP_TYPE_SFXREVERB = 17,
    // Names no unit. The enum has int as its base already, so this value does not alter its size.
    FMOD_DSP_TYPE_FORCEINT = 65536,
};

// Parameter numbers start again from 0 for each unit type, so a number means nothing without its
// unit: 0 is the cutoff here and the delay in an echo.
enum { FMOD_DSP_LOWPASS_CUTOFF = 0, FMOD_DSP_LOWPASS_RESONANCE = 1 };
enum { FMOD_DSP_HIGHPASS_CUTOFF = 0, FMOD_DSP_HIGHPASS_RESONANCE = 1 };
enum
{
    FMOD_DSP_ECHO_DELAY = 0, FMOD_DSP_ECHO_DECAYRATIO = 1, FMOD_DSP_ECHO_MAXCHANNELS = 2, FMOD_DSP_ECHO_DRYMIX = 3,
    FMOD_DSP_ECHO_WETMIX = 4,
};
enum { FMOD_DSP_DISTORTION_LEVEL = 0 };
enum
{
    FMOD_DSP_CHORUS_DRYMIX = 0, FMOD_DSP_CHORUS_WETMIX1 = 1, FMOD_DSP_CHORUS_WETMIX2 = 2, FMOD_DSP_CHORUS_WETMIX3 = 3,
    FMOD_DSP_CHORUS_DELAY = 4, FMOD_DSP_CHORUS_RATE = 5, FMOD_DSP_CHORUS_DEPTH = 6, FMOD_DSP_CHORUS_FEEDBACK = 7,
};
enum
{
    // The order is not that of FMOD_REVERB_PROPERTIES, so a record cannot be copied into the
    // parameters by position: ROOMLF is 12 here but the sixth field there.
    FMOD_DSP_SFXREVERB_DRYLEVEL = 0, FMOD_DSP_SFXREVERB_ROOM = 1, FMOD_DSP_SFXREVERB_ROOMHF = 2,
    FMOD_DSP_SFXREVERB_DECAYTIME = 3, FMOD_DSP_SFXREVERB_DECAYHFRATIO = 4, FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL = 5,
    FMOD_DSP_SFXREVERB_REFLECTIONSDELAY = 6, FMOD_DSP_SFXREVERB_REVERBLEVEL = 7, FMOD_DSP_SFXREVERB_REVERBDELAY = 8,
    FMOD_DSP_SFXREVERB_DIFFUSION = 9, FMOD_DSP_SFXREVERB_DENSITY = 10, FMOD_DSP_SFXREVERB_HFREFERENCE = 11,
    FMOD_DSP_SFXREVERB_ROOMLF = 12, FMOD_DSP_SFXREVERB_LFREFERENCE = 13,
};

// A reverb environment: 20 fields, 80 bytes; levels in millibels, times in
// seconds, references in Hz, diffusion and density in percent.
struct FMOD_REVERB_PROPERTIES
{
    int Instance;
    int Environment;
    float EnvDiffusion;
    // A millibel is a hundredth of a decibel, so -1000 here means -10 dB.
    int Room;
    int RoomHF;
    int RoomLF;
    float DecayTime;
    float DecayHFRatio;
    float DecayLFRatio;
    int Reflections;
    float ReflectionsDelay;
    int Reverb;
    float ReverbDelay;
    float ModulationTime;
    float ModulationDepth;
    float HFReference;
    float LFReference;
    float Diffusion;
    float Density;
    unsigned int Flags;
};
// Twenty fields of 4 bytes leave no padding. Adding, dropping or widening a field stops the build
// here.
static_assert(sizeof(FMOD_REVERB_PROPERTIES) == 80, "the reverb record is 80 bytes");

// A channel's send into the reverb: Room -10000 (millibels) sends nothing.
struct FMOD_REVERB_CHANNELPROPERTIES
{
    // Level of the voice's dry sound, in millibels. The mixer applies it after taking the reverb
    // send, so turning it down leaves the send as loud as before.
    int Direct;
    int Room;
    unsigned int Flags;
    FMOD::DSP* ConnectionPoint;
};
