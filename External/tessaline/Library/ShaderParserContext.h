#pragma once
// The process-wide context of the one shader parse that may run at a time.
// PreParseShader sets it up and clears it around each parse; the scanner and
// the parser read it. Main (shader-loading) thread only.

#include "External/tessaline/Library/ParserShader.h"
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <memory>
#include <string>
#include <vector>

class ShaderErrors;

namespace Tessaline
{
extern ParserShader* g_ParserCurrentShader;
extern ShaderErrors* g_ParserCurrentErrors;
extern GfxDeviceRenderer g_ParserCurrentRendererType;
// The bottom entry is the caller's default state; the parser pushes copies.
extern std::vector<ParserShaderState*> g_StateStack;
// The name of the last shader whose "Shader" line was read; outlives the parse.
extern std::string g_LastParsedShaderName;
// Programs read since the current pass began, by ShaderType.
extern std::unique_ptr<ParserProgram> g_CurrentPrograms[kParserShaderTypeCount];

// Parses the process-wide scanner's text into g_ParserCurrentShader. 0 when
// the whole text was one shader, 1 after a syntax error, 2 when blocks nest
// deeper than kMaxShaderBlockNesting.
int yyparse();
// "Parse error: <message>" into g_ParserCurrentErrors at the scanner's line.
void yyerror(const char* message);

enum
{
    kMaxShaderBlockNesting = 1000
};

// Forgets the remembered shader name and the state stack (library clean-up).
void ResetShaderParserState();
}
