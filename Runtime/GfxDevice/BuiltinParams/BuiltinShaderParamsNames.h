#pragma once
// Names of the built-in shader parameters: values the device keeps for every
// shader (lights, camera, time, shadows, built-in textures) rather than
// materials. A built-in's index is its position in its kind's table and is used
// as a number across the engine (the shader library encodes it in interned
// property names). Synonyms are older spellings that resolve to the same index;
// turning an index back into text always gives the table name.
//
// The look-ups are built on first use, from any thread, and are read-only
// afterwards. CleanupBuiltinShaderParamNames frees them (the next look-up
// builds them again); it must not race with readers, so call it at shut-down.

enum
{
    kShaderVecCount = 101,
    kShaderMatCount = 15,
    kShaderTexEnvCount = 14,
    kShaderInstanceMatCount = 14,
    kShaderInstanceVecCount = 1
};

// Per-draw parameters the device computes from the current matrices; they are
// not kept among the values.
enum ShaderInstanceMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6 // to 13: texture matrices 0 to 7
};

enum ShaderInstanceVectorParam
{
    kShaderInstanceVecScale = 0
};

// Frequently used indices.
enum BuiltinShaderVectorParam
{
    kShaderVecLight0Diffuse = 0,
    kShaderVecLight0Position = 8,
    kShaderVecLight0SpotDirection = 16,
    kShaderVecLight0Atten = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecProjectionParams = 36,
    kShaderVecTime = 63,
    kShaderVecWhiteTexelSize = 85
};

enum BuiltinShaderMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToShadow = 5
};

enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvBlack = 1,
    kShaderTexEnvBump = 7
};

// Builds the look-ups now rather than on the first look-up; repeated calls do nothing.
void InitializeBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True when name (or a synonym) is a built-in of that kind; the index is written
// when index is not null.
bool IsVectorBuiltinParam(const char* name, int* index);
bool IsMatrixBuiltinParam(const char* name, int* index);
bool IsTexEnvBuiltinParam(const char* name, int* index);
// The index of a built-in of that kind, -1 when the name is none.
int FindVectorBuiltinParam(const char* name);
int FindMatrixBuiltinParam(const char* name);

// The table name of an index; the index is not range-checked.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// The per-draw parameters ("glstate_matrix_mvp", ..., "tovix_Scale").
bool IsShaderInstanceMatrixParam(const char* name, int* index);
bool IsShaderInstanceVectorParam(const char* name, int* index);
const char* GetShaderInstanceMatrixParamName(int index);
const char* GetShaderInstanceVectorParamName(int index);

// True for the base names a shader may declare as arrays of numbered built-ins.
bool IsBuiltinArrayName(const char* name);
