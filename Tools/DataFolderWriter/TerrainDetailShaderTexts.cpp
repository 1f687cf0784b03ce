/*
 * Shader sources for terrain grass, tree billboards and trees, kept as constant tables that pair a
 * shader's name with its ShaderLab text and embedded GLSL. The name is repeated in the text's
 * Shader line, so the two have to be changed together. The three detail shaders are assembled at
 * compile time by joining adjacent string literals: a shared vertex head, the entry's own main,
 * then the shared fragment program. Both halves sit in one string, are told apart by the VERTEX
 * and FRAGMENT defines, and meet through the varyings uv and color, which must be declared alike
 * on both sides.
 */
#include "Tools/DataFolderWriter/TerrainShaderTexts.h"

// What the three share: the atlas texel times the vertex colour, cut off,
// lit by the ambient light twice plus the main light's Lambert term (in the
// vertex program), faded by the colour's alpha.
#define TOVIX_DETAIL_FRAGMENT                                          \
    "#ifdef FRAGMENT\n"                                                \
    "uniform sampler2D _MainTex;\n"                                    \
    "uniform float _Cutoff;\n"                                         \
    "varying vec2 uv;\n"                                               \
    "varying vec4 color;\n"                                            \
    "void main()\n"                                                    \
    "{\n"                                                              \
    "    vec4 texel = texture2D(_MainTex, uv);\n"                      \
    "    if (texel.a * color.a < _Cutoff) discard;\n"                  \
    "    gl_FragColor = vec4(texel.rgb * color.rgb, 1.0);\n"           \
    "}\n"                                                              \
    "#endif\n"
#define TOVIX_DETAIL_VERTEX_HEAD                                       \
    "#ifdef VERTEX\n"                                                  \
    "uniform vec4 _WaveAndDistance;\n"                                 \
    "uniform vec4 _CameraPosition;\n"                                  \
    "uniform vec4 _CameraRight;\n"                                     \
    "uniform vec4 _CameraUp;\n"                                        \
    "uniform vec4 _WavingTint;\n"                                      \
    "uniform vec4 _WorldSpaceLightPos0;\n"                             \
    "uniform vec4 _LightColor0;\n"                                     \
    "varying vec2 uv;\n"                                               \
    "varying vec4 color;\n"                                            \
    "vec3 Light(vec3 n)\n"                                             \
    "{\n"                                                              \
    "    float lambert = max(dot(normalize(n), _WorldSpaceLightPos0.xyz), 0.0);\n" \
    "    return gl_LightModel.ambient.rgb * 2.0 + _LightColor0.rgb * lambert;\n" \
    "}\n"                                                              \
    "float Fade(vec3 p)\n"                                             \
    "{\n"                                                              \
    "    vec3 d = p - _CameraPosition.xyz;\n"                          \
    "    return clamp(2.0 * (_WaveAndDistance.w - dot(d, d)) * _CameraPosition.w, 0.0, 1.0);\n" \
    "}\n"                                                              \
    "vec4 Wave(vec4 p, float weight, out float sway)\n"                \
    "{\n"                                                              \
    "    sway = sin(_WaveAndDistance.x * 12.0 + p.x * 0.8 + p.z * 0.6);\n" \
    "    p.xz += vec2(0.6, 0.4) * sway * weight * _WaveAndDistance.z * 0.05;\n" \
    "    return p;\n"                                                  \
    "}\n"
// The program argument is pasted between the !!GLSL line and the fragment program. It must be made
// of string literals and hold no double quote of its own, since that would end the quoted
// ShaderLab string early. The newline after !!GLSL matters because a GLSL directive has to start
// on its own line. Culling is off so that flat blades show from both sides.
#define TOVIX_DETAIL_PASS(program)                                                          \
    "    SubShader {\n"                                                                     \
    "        Tags { \"Queue\" = \"Geometry+200\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Grass\" }\n" \
    "        Pass {\n"                                                                      \
    "            Tags { \"LightMode\" = \"ForwardBase\" }\n"                                \
    "            Cull Off\n"                                                                \
    "            Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n" program TOVIX_DETAIL_FRAGMENT "\" } }\n" \
    "        }\n"                                                                           \
    "    }\n"
// The fragment program tests texel alpha times colour alpha against _Cutoff, so distant grass is
// cut away texel by texel instead of being blended. At 0.375, a texel of alpha 0.5 survives a fade
// of 0.8 (0.4) but is discarded at 0.7 (0.35).
#define TOVIX_DETAIL_PROPERTIES \
    "    Properties { _MainTex (\"Atlas\", 2D) = \"white\" {} _Cutoff (\"Cutoff\", Float) = 0.375 }\n"

// The entries differ in where the sway weight and the alpha come from. The billboard one spreads
// its corners from gl_Vertex by TANGENT.xy along the camera axes and uses TANGENT.y as the weight
// too, so corners at height 0 stay put; fading by the unmoved gl_Vertex keeps corners that share
// an anchor equally faded. Vertexlit neither waves nor fades. The last one takes gl_Color.a as the
// weight, which is why that value is left out of its output alpha. Where there is a tint, sway -1
// leaves the colour alone, 0 applies half of _WavingTint and 1 all of it.
const TerrainShaderText kTerrainDetailShaderTexts[3] = {
    {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
     "Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" {\n" TOVIX_DETAIL_PROPERTIES TOVIX_DETAIL_PASS(
         TOVIX_DETAIL_VERTEX_HEAD
         "attribute vec4 TANGENT;\n"
         "void main()\n"
         "{\n"
         "    vec4 p = gl_Vertex;\n"
         "    p.xyz += TANGENT.x * _CameraRight.xyz + TANGENT.y * _CameraUp.xyz;\n"
         "    float sway;\n"
         "    p = Wave(p, TANGENT.y, sway);\n"
         "    gl_Position = gl_ModelViewProjectionMatrix * p;\n"
         "    uv = gl_MultiTexCoord0.xy;\n"
         "    vec3 tint = mix(vec3(1.0), _WavingTint.rgb, 0.5 + 0.5 * sway);\n"
         "    color = vec4(gl_Color.rgb * tint * Light(gl_Normal), gl_Color.a * Fade(gl_Vertex.xyz));\n"
         "}\n"
         "#endif\n") "}\n"},
    {"Hidden/TerrainEngine/Details/Vertexlit",
     "Shader \"Hidden/TerrainEngine/Details/Vertexlit\" {\n" TOVIX_DETAIL_PROPERTIES TOVIX_DETAIL_PASS(
         TOVIX_DETAIL_VERTEX_HEAD
         "void main()\n"
         "{\n"
         "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
         "    uv = gl_MultiTexCoord0.xy;\n"
         "    color = vec4(gl_Color.rgb * Light(gl_Normal), 1.0);\n"
         "}\n"
         "#endif\n") "}\n"},
    {"Hidden/TerrainEngine/Details/WavingDoublePass",
     "Shader \"Hidden/TerrainEngine/Details/WavingDoublePass\" {\n" TOVIX_DETAIL_PROPERTIES TOVIX_DETAIL_PASS(
         TOVIX_DETAIL_VERTEX_HEAD
         "void main()\n"
         "{\n"
         "    float sway;\n"
         "    vec4 p = Wave(gl_Vertex, gl_Color.a, sway);\n"
         "    gl_Position = gl_ModelViewProjectionMatrix * p;\n"
         "    uv = gl_MultiTexCoord0.xy;\n"
         "    vec3 tint = mix(vec3(1.0), _WavingTint.rgb, 0.5 + 0.5 * sway);\n"
         "    color = vec4(gl_Color.rgb * tint * Light(gl_Normal), Fade(gl_Vertex.xyz));\n"
         "}\n"
         "#endif\n") "}\n"},
};

// The corners are spread from gl_Vertex by the second texture coordinate along the camera's right
// and up vectors. The first coordinate's y is reduced to its sign: 0.3 becomes 1, while 0 and -2
// become 0, so its magnitude has no effect on the texture lookup. No light is read here; shading
// has to be in the texture or the vertex colour already. Although the queue is a transparent one,
// there is no blending: texels under alpha 0.5 are dropped and the rest are written opaque.
const TerrainShaderText kTerrainBillboardTreeShaderText = {
    "Hidden/TerrainEngine/BillboardTree",
    "Shader \"Hidden/TerrainEngine/BillboardTree\" {\n"
    "    Properties { _MainTex (\"Imposters\", 2D) = \"white\" {} }\n"
    "    SubShader {\n"
    "        Tags { \"Queue\" = \"Transparent-100\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"TreeBillboard\" }\n"
    "        Pass {\n"
    "            Tags { \"LightMode\" = \"ForwardBase\" }\n"
    "            Cull Off\n"
    "            Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
    "#ifdef VERTEX\n"
    "uniform vec4 _TreeBillboardCameraRight;\n"
    "uniform vec4 _TreeBillboardCameraUp;\n"
    "varying vec2 uv;\n"
    "varying vec4 color;\n"
    "void main()\n"
    "{\n"
    "    vec4 p = gl_Vertex;\n"
    "    p.xyz += _TreeBillboardCameraRight.xyz * gl_MultiTexCoord1.x + _TreeBillboardCameraUp.xyz * gl_MultiTexCoord1.y;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * p;\n"
    "    uv = vec2(gl_MultiTexCoord0.x, gl_MultiTexCoord0.y > 0.0 ? 1.0 : 0.0);\n"
    "    color = gl_Color;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _MainTex;\n"
    "varying vec2 uv;\n"
    "varying vec4 color;\n"
    "void main()\n"
    "{\n"
    "    vec4 texel = texture2D(_MainTex, uv);\n"
    "    if (texel.a < 0.5) discard;\n"
    "    gl_FragColor = vec4(texel.rgb * color.rgb, 1.0);\n"
    "}\n"
    "#endif\n"
    "\" } }\n"
    "        }\n"
    "    }\n"
    "}\n"};

// The imposter comes first because the tree shader names it in its Dependency line. It is a
// fixed-function pass in flat _Color, without lighting. The tree shader scales the vertex before
// bending it, so with _Scale 2 a vertex at height 3 enters the bend matrix at height 6; swapping
// the two steps would change the shape. The normal is bent with w = 0 to ignore any translation.
// It is then compared with the light direction without an object matrix, so the bent mesh's axes
// are taken as the world's.
const TerrainShaderText kTerrainTreeShaderTexts[2] = {
    {"Hidden/TerrainEngine/Tree Imposter",
     "Shader \"Hidden/TerrainEngine/Tree Imposter\" {\n"
     "    Properties { _Color (\"Main Color\", Color) = (1,1,1,1) }\n"
     "    SubShader { Pass { Lighting Off Cull Off Color [_Color] } }\n"
     "}\n"},
    {"Hidden/TerrainEngine/Tree",
     "Shader \"Hidden/TerrainEngine/Tree\" {\n"
     "    Properties { _Color (\"Main Color\", Color) = (1,1,1,1) }\n"
     "    SubShader {\n"
     "        Tags { \"RenderType\" = \"Opaque\" }\n"
     "        Pass {\n"
     "            Tags { \"LightMode\" = \"ForwardBase\" }\n"
     "            Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
     "#ifdef VERTEX\n"
     "uniform mat4 _TerrainEngineBendTree;\n"
     "uniform vec4 _Scale;\n"
     "uniform vec4 _Color;\n"
     "uniform vec4 _WorldSpaceLightPos0;\n"
     "uniform vec4 _LightColor0;\n"
     "varying vec3 color;\n"
     "void main()\n"
     "{\n"
     "    vec4 p = vec4(gl_Vertex.xyz * _Scale.xyz, 1.0);\n"
     "    p = _TerrainEngineBendTree * p;\n"
     "    gl_Position = gl_ModelViewProjectionMatrix * p;\n"
     "    vec3 n = normalize((_TerrainEngineBendTree * vec4(gl_Normal, 0.0)).xyz);\n"
     "    float lambert = max(dot(n, _WorldSpaceLightPos0.xyz), 0.0);\n"
     "    color = _Color.rgb * (gl_LightModel.ambient.rgb * 2.0 + _LightColor0.rgb * lambert);\n"
     "}\n"
     "#endif\n"
     "#ifdef FRAGMENT\n"
     "varying vec3 color;\n"
     "void main() { gl_FragColor = vec4(color, 1.0); }\n"
     "#endif\n"
     "\" } }\n"
     "        }\n"
     "    }\n"
     "    Dependency \"BillboardShader\" = \"Hidden/TerrainEngine/Tree Imposter\"\n"
     "}\n"},
};
