/*
 * Shader sources for splatmapped terrain: one pass that blends four layers, an additive pass that
 * puts four more on top, and a base map pass that draws a single texture instead. All three share
 * a vertex program that passes on the world-space normal and the uv, and they light per pixel. The
 * first and additive passes run the same fragment code and differ in render state: the additive
 * one is queued one step later, leaves depth unwritten and adds its colour. Because its vertex
 * program is the same, its depths match those of the first pass and LEqual lets it through.
 */
#include "Tools/DataFolderWriter/TerrainShaderTexts.h"

// The fragment programs share their lighting: the ambient light twice (as the
// other built-in lit shaders take it) plus the main light's Lambert term.
#define TOVIX_TERRAIN_VERTEX                                                   \
    "#ifdef VERTEX\n"                                                          \
    "uniform mat4 _Object2World;\n"                                            \
    "varying vec3 normal;\n"                                                   \
    "varying vec2 uv;\n"                                                       \
    "void main()\n"                                                            \
    "{\n"                                                                      \
    "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"            \
    "    normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;\n"               \
    "    uv = gl_MultiTexCoord0.xy;\n"                                         \
    "}\n"                                                                      \
    "#endif\n"
// Declares the varyings normal and uv for the whole fragment program, so it must come before the
// splat code and before any main that reads uv. The normal is normalised again per pixel because
// interpolation between vertices shortens it; the light vector is used as it is and has to be of
// unit length. Surfaces facing away get the ambient part alone. With ambient 0.2, light 0.8 and a
// Lambert term of 0.5 the result is 0.4 + 0.4 = 0.8. The first and additive passes need the same
// light for their sum to look like one surface.
#define TOVIX_TERRAIN_LIGHT                                                                          \
    "uniform vec4 _WorldSpaceLightPos0;\n"                                                           \
    "uniform vec4 _LightColor0;\n"                                                                   \
    "varying vec3 normal;\n"                                                                         \
    "varying vec2 uv;\n"                                                                             \
    "vec3 Light()\n"                                                                                 \
    "{\n"                                                                                            \
    "    float lambert = max(dot(normalize(normal), _WorldSpaceLightPos0.xyz), 0.0);\n"              \
    "    return gl_LightModel.ambient.rgb * 2.0 + _LightColor0.rgb * lambert;\n"                     \
    "}\n"
// The four channels of _Control weight the four layers, and nothing here normalises them.
// Brightness is therefore even only if the weights of all passes over a point add up to 1: if they
// sum to 0.6 in the first pass, an additive pass has to bring the other 0.4. The control map is
// read at the plain uv, while a layer is tiled by its _ST value, scale in xy and offset in zw. For
// example, uv (0.5, 0.5) with _ST (10, 10, 0, 0.25) samples the layer at (5, 5.25).
#define TOVIX_TERRAIN_SPLATS                                                                         \
    "uniform sampler2D _Control;\n"                                                                  \
    "uniform sampler2D _Splat0;\n"                                                                   \
    "uniform sampler2D _Splat1;\n"                                                                   \
    "uniform sampler2D _Splat2;\n"                                                                   \
    "uniform sampler2D _Splat3;\n"                                                                   \
    "uniform vec4 _Splat0_ST;\n"                                                                     \
    "uniform vec4 _Splat1_ST;\n"                                                                     \
    "uniform vec4 _Splat2_ST;\n"                                                                     \
    "uniform vec4 _Splat3_ST;\n"                                                                     \
    "vec3 Blend()\n"                                                                                 \
    "{\n"                                                                                            \
    "    vec4 w = texture2D(_Control, uv);\n"                                                        \
    "    return w.r * texture2D(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb\n"                  \
    "         + w.g * texture2D(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb\n"                  \
    "         + w.b * texture2D(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb\n"                  \
    "         + w.a * texture2D(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;\n"                 \
    "}\n"
// Property names have to match the sampler uniforms in the splat code, since textures are bound by
// name. The letter in a layer's label is the control channel that Blend multiplies it by, so
// reordering layers means changing both places. The control map defaults to red rather than white:
// a material without one then gives layer 0 its full weight, where white would add all four layers
// together and overbrighten the ground. The text starts without indentation because the entries
// put four spaces before it.
#define TOVIX_TERRAIN_SPLAT_PROPERTIES                                                                \
    "Properties {\n"                                                                                  \
    "        _Control (\"Control (RGBA)\", 2D) = \"red\" {}\n"                                            \
    "        _Splat3 (\"Layer 3 (A)\", 2D) = \"white\" {}\n"                                              \
    "        _Splat2 (\"Layer 2 (B)\", 2D) = \"white\" {}\n"                                              \
    "        _Splat1 (\"Layer 1 (G)\", 2D) = \"white\" {}\n"                                              \
    "        _Splat0 (\"Layer 0 (R)\", 2D) = \"white\" {}\n"                                              \
    "        _MainTex (\"BaseMap (RGB)\", 2D) = \"white\" {}\n"                                           \
    "    }\n"

// The first pass names the other two as dependencies: they are parsed first.
const TerrainShaderText kTerrainShaderTexts[3] = {
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
     "Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass\" {\n"
     "    " TOVIX_TERRAIN_SPLAT_PROPERTIES
     "    SubShader {\n"
     "        Tags { \"SplatCount\" = \"4\" \"Queue\" = \"Geometry-99\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Opaque\" }\n"
     "        Pass {\n"
     "            Tags { \"LightMode\" = \"ForwardBase\" }\n"
     "            ZWrite Off ZTest LEqual Blend One One\n"
     "            Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" TOVIX_TERRAIN_VERTEX
     "#ifdef FRAGMENT\n" TOVIX_TERRAIN_LIGHT TOVIX_TERRAIN_SPLATS
     "void main() { gl_FragColor = vec4(Blend() * Light(), 1.0); }\n"
     "#endif\n"
     "\" } }\n"
     "        }\n"
     "    }\n"
     "}\n"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap",
     "Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap\" {\n"
     "    Properties { _MainTex (\"Base (RGB)\", 2D) = \"white\" {} }\n"
     "    SubShader {\n"
     "        Tags { \"RenderType\" = \"Opaque\" \"Queue\" = \"Geometry-100\" }\n"
     "        Pass {\n"
     "            Tags { \"LightMode\" = \"ForwardBase\" }\n"
     "            Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" TOVIX_TERRAIN_VERTEX
     "#ifdef FRAGMENT\n"
     "uniform sampler2D _MainTex;\n" TOVIX_TERRAIN_LIGHT
     "void main() { gl_FragColor = vec4(texture2D(_MainTex, uv).rgb * Light(), 1.0); }\n"
     "#endif\n"
     "\" } }\n"
     "        }\n"
     "    }\n"
     "}\n"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
     "Shader \"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass\" {\n"
     "    " TOVIX_TERRAIN_SPLAT_PROPERTIES
     "    SubShader {\n"
     "        Tags { \"SplatCount\" = \"4\" \"Queue\" = \"Geometry-100\" \"RenderType\" = \"Opaque\" }\n"
     "        Pass {\n"
     "            Tags { \"LightMode\" = \"ForwardBase\" }\n"
     "            Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" TOVIX_TERRAIN_VERTEX
     "#ifdef FRAGMENT\n" TOVIX_TERRAIN_LIGHT TOVIX_TERRAIN_SPLATS
     "void main() { gl_FragColor = vec4(Blend() * Light(), 1.0); }\n"
     "#endif\n"
     "\" } }\n"
     "        }\n"
     "    }\n"
     "    Dependency \"AddPassShader\" = \"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass\"\n"
     "    Dependency \"BaseMapShader\" = \"Hidden/TerrainEngine/Splatmap/Lightmap-BaseMap\"\n"
     "}\n"},
};
