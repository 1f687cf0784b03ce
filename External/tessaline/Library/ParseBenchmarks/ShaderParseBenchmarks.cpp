// The shader scanner against a flex scanner of the same literals and
// keywords, and a whole parse of a text with 100 sub-programs against
// scanning the same text.

#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/PreParseShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderScanner.h"
#include "External/tessaline/Library/Tessaline.h"

#if TOVIX_HAVE_FLEX_REFERENCE
#include "External/tessaline/Library/ParseBenchmarks/FlexReferenceScanner.h"
#endif

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
const size_t kTextBytes = 50 * 1024;

// Fixed-function sub-shaders with properties, states, comments and stages.
std::string FixedFunctionText()
{
    std::string text = "Shader \"Bench/FixedFunction\" {\n"
                       "  Properties {\n"
                       "    _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                       "    _MainTex (\"Base (RGB)\", 2D) = \"white\" { }\n"
                       "    _Cutoff (\"Alpha cutoff\", Range(0, 1)) = 0.5\n"
                       "  }\n";
    for (int i = 0; text.size() < kTextBytes - 600; ++i)
        text += "  SubShader {\n"
                "    /* level " + std::to_string(i) + " */ LOD " + std::to_string(100 + i) + "\n"
                "    Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"TransparentCutout\" }\n"
                "    Pass {\n"
                "      Name \"BASE\" // the base pass\n"
                "      ZWrite Off Cull Back Lighting On SeparateSpecular On\n"
                "      Blend SrcAlpha OneMinusSrcAlpha Offset -1, -1\n"
                "      Material { Diffuse [_Color] Ambient [_Color] Shininess 0.7 }\n"
                "      SetTexture [_MainTex] { combine texture * primary Double, texture * primary }\n"
                "      SetTexture [_MainTex] { ConstantColor (0.5, 0.5, 0.5, 1) combine previous * constant }\n"
                "    }\n"
                "  }\n";
    return text + "  Fallback \"VertexLit\"\n}\n";
}

// One pass whose vertex program has 100 compiled variants.
std::string VariantsText()
{
    std::string text = "Shader \"Bench/Variants\" {\n  SubShader {\n    Pass {\n      Program \"vp\" {\n";
    for (int i = 0; i < 100; ++i)
    {
        text += "        SubProgram \"opengl \" {\n"
                "          Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" \"VARIANT_" + std::to_string(i % 40) + "\" }\n"
                "          Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0\n"
                "          Matrix 0 [glstate_matrix_mvp] Matrix 4 [_Object2World]\n"
                "          Vector 8 [_WorldSpaceLightPos0] Vector 9 [_MainTex_ST] Float 10 [_Cutoff]\n"
                "          \"!!ARBvp1.0\nPARAM c[11] = { program.local[0..10] };\nTEMP R0;\n"
                "DP4 result.position.x, vertex.position, c[1];\nMAD result.texcoord[0].xy, vertex.texcoord[0], c[9], c[9].zwzw;\n"
                "MOV result.color, vertex.color;\nEND\n# variant " + std::to_string(i) + "\"\n"
                "        }\n";
    }
    return text + "      }\n    }\n  }\n}\n";
}

void ScanText(benchmark::State& state, const std::string& text)
{
    Tessaline::ShaderScanner scanner;
    Tessaline::ShaderToken token;
    for (auto _ : state)
    {
        scanner.Setup(text.data(), text.size(), nullptr);
        int count = 0;
        while (scanner.Next(token) != Tessaline::kTokEnd)
            ++count;
        benchmark::DoNotOptimize(count);
    }
    scanner.Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ShaderScan_50KB(benchmark::State& state)
{
    ScanText(state, FixedFunctionText());
}
BENCHMARK(BM_ShaderScan_50KB);

#if TOVIX_HAVE_FLEX_REFERENCE
void BM_FlexScan_50KB(benchmark::State& state)
{
    const std::string text = FixedFunctionText();
    for (auto _ : state)
    {
        FlexReferenceState scanState;
        benchmark::DoNotOptimize(FlexScanAll(text.data(), text.size(), scanState));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FlexScan_50KB);
#endif

void BM_ShaderScan_50KB_100Variants(benchmark::State& state)
{
    ScanText(state, VariantsText());
}
BENCHMARK(BM_ShaderScan_50KB_100Variants);

void BM_ShaderParse_50KB_100Variants(benchmark::State& state)
{
    Tessaline::InitTessaline();
    const std::string text = VariantsText();
    for (auto _ : state)
    {
        ShaderErrors errors;
        std::unique_ptr<Tessaline::ParserShader> shader(
            Tessaline::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors));
        if (shader == nullptr || shader->subShaders.empty())
            state.SkipWithError("the benchmark text does not parse");
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["bytes"] = double(text.size());
    Tessaline::CleanupTessaline();
}
BENCHMARK(BM_ShaderParse_50KB_100Variants)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
