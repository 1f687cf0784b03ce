#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <cstring>
#include <string>

namespace
{
// Magenta, whatever the geometry: a shader that cannot run shows plainly.
const char* const kErrorShaderText = R"shader(Shader "Hidden/InternalErrorShader" {
    SubShader { Pass { Fog { Mode Off } Lighting Off Color (1,0,1,1) } }
})shader";

// The plain copy of full-screen blits: the source texture, nothing else.
const char* const kBlitCopyShaderText = R"shader(Shader "Hidden/BlitCopy" {
    Properties { _MainTex ("Texture", 2D) = "white" {} }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine texture }
        }
    }
})shader";

// Pass n clears the buffers of clear-flag bits n: 1 colour, 2 depth, 4 stencil.
const char* const kClearShaderText = R"shader(Shader "Hidden/Internal-Clear" {
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass { ZTest Always Cull Off ZWrite Off ColorMask 0 Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
        Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
        Pass { ZTest Always Cull Off ZWrite On ColorMask 0 Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
        Pass { ZTest Always Cull Off ZWrite On Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
        Pass { ZTest Always Cull Off ZWrite Off ColorMask 0 Stencil { Ref 0 Comp Always Pass Replace } Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
        Pass { ZTest Always Cull Off ZWrite Off Stencil { Ref 0 Comp Always Pass Replace } Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
        Pass { ZTest Always Cull Off ZWrite On ColorMask 0 Stencil { Ref 0 Comp Always Pass Replace } Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
        Pass { ZTest Always Cull Off ZWrite On Stencil { Ref 0 Comp Always Pass Replace } Fog { Mode Off } Lighting Off BindChannels { Bind "vertex", vertex Bind "color", color } }
    }
})shader";

// The default font's text: the glyph coverage of the alpha texture times the
// vertex colour, blended over what is behind.
const char* const kFontShaderText = R"shader(Shader "GUI/Text Shader" {
    Properties { _MainTex ("Font Texture", 2D) = "white" {} _Color ("Text Color", Color) = (1,1,1,1) }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Lighting Off Cull Off ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine primary, texture alpha * primary }
        }
    }
})shader";

// Sprites: the sprite's texture times the vertex colour (the renderer's
// tint), blended over what is behind, both faces, no depth writes. A program,
// so that the texture each renderer hands over with its draw reaches it.
const char* const kSpritesDefaultShaderText = R"shader(Shader "Sprites/Default" {
    Properties { _MainTex ("Sprite Texture", 2D) = "white" {} _Color ("Tint", Color) = (1,1,1,1) }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" "CanUseSpriteAtlas" = "True" }
        Pass {
            Lighting Off Cull Off ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec4 color;
varying vec2 uv;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    color = gl_Color;
    uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec4 color;
varying vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * color; }
#endif
" } }
        }
    }
})shader";

// Screen-space textures: the texture times the vertex colour, doubled, so the
// default colour (0.5, 0.5, 0.5, 0.5) shows the texture as it is; blended
// over what is behind, never depth tested.
const char* const kGUITextureShaderText = R"shader(Shader "Hidden/Internal-GUITexture" {
    Properties { _MainTex ("Texture", 2D) = "white" {} }
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass {
            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE }
        }
    }
})shader";

// The immediate-mode GUI's textures: the texture times the vertex colour,
// blended, and masked by the GUI clip texture, whose coordinates come from the
// eye position through "_GUIClipTextureMatrix" (outside the clip rectangle
// they reach the texture's clear border).
const char* const kGUITextureClipShaderText = R"shader(Shader "Hidden/Internal-GUITextureClip" {
    Properties { _MainTex ("Texture", 2D) = "white" {} }
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass {
            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine primary * texture }
            SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
        }
    }
})shader";

// The GUI's text: glyph coverage times the vertex colour, masked like the textures.
const char* const kGUITextureClipTextShaderText = R"shader(Shader "Hidden/Internal-GUITextureClipText" {
    Properties { _MainTex ("Texture", 2D) = "white" {} _Color ("Text Color", Color) = (1,1,1,1) }
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass {
            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { constantColor [_Color] combine primary * constant, texture alpha * primary }
            SetTexture [_GUIClipTexture] { combine previous, previous * texture alpha }
        }
    }
})shader";

// The GUI's plain copy: the texture times the vertex colour, unblended and unmasked.
const char* const kGUITextureBlitShaderText = R"shader(Shader "Hidden/Internal-GUITextureBlit" {
    Properties { _MainTex ("Texture", 2D) = "white" {} }
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass {
            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine primary * texture }
        }
    }
})shader";

// The camera's depth texture: only depth is written. Opaque objects write
// theirs as they stand; cut-out ones drop the pixels their alpha test drops.
const char* const kCameraDepthTextureShaderText = R"shader(Shader "Hidden/Camera-DepthTexture" {
    Properties { _MainTex ("", 2D) = "white" {} _Cutoff ("", Float) = 0.5 _Color ("", Color) = (1,1,1,1) }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass { Fog { Mode Off } Lighting Off ColorMask 0 ZWrite On ZTest LEqual Cull Back BindChannels { Bind "vertex", vertex } }
    }
    SubShader {
        Tags { "RenderType" = "TransparentCutout" }
        Pass {
            Fog { Mode Off } Lighting Off ColorMask 0 ZWrite On ZTest LEqual Cull Back
            AlphaTest Greater [_Cutoff]
            BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord }
            SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
        }
    }
})shader";

// The camera's depth-normals texture: the view-space normal's x and y in red
// and green (0.5 is zero), the linear depth over the far plane split across
// blue and alpha in two 8-bit parts.
const char* const kCameraDepthNormalTextureShaderText = R"shader(Shader "Hidden/Camera-DepthNormalTexture" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Fog { Mode Off } ZWrite On ZTest LEqual Cull Back
            Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform vec4 _ProjectionParams;
varying vec4 normalAndDepth;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    normalAndDepth = vec4(n, -(gl_ModelViewMatrix * gl_Vertex).z * _ProjectionParams.w);
}
#endif
#ifdef FRAGMENT
varying vec4 normalAndDepth;
void main()
{
    vec3 n = normalize(normalAndDepth.xyz);
    vec2 depth = fract(vec2(1.0, 255.0) * clamp(normalAndDepth.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    gl_FragColor = vec4(n.xy * 0.5 + 0.5, depth);
}
#endif
" } }
        }
    }
})shader";

// Soft shadows: the collected screen-space shadow (red; green the receiver's
// eye depth over the far plane) averaged over eight taps around each pixel;
// the rotated kernel is the same turned by a per-pixel angle.
std::string ShadowBlurText(const char* name, bool rotated)
{
    const char* const head = R"shader( {
    Properties { _MainTex ("", 2D) = "white" {} _BlurOffsets0 ("", Vector) = (0,0,0,0) _BlurOffsets1 ("", Vector) = (0,0,0,0) _BlurOffsets2 ("", Vector) = (0,0,0,0) _BlurOffsets3 ("", Vector) = (0,0,0,0) _BlurOffsets4 ("", Vector) = (0,0,0,0) _BlurOffsets5 ("", Vector) = (0,0,0,0) _BlurOffsets6 ("", Vector) = (0,0,0,0) _BlurOffsets7 ("", Vector) = (0,0,0,0) }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off }
            Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 uv;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 tovix_ShadowBlurParams;
uniform vec4 _BlurOffsets0;
uniform vec4 _BlurOffsets1;
uniform vec4 _BlurOffsets2;
uniform vec4 _BlurOffsets3;
uniform vec4 _BlurOffsets4;
uniform vec4 _BlurOffsets5;
uniform vec4 _BlurOffsets6;
uniform vec4 _BlurOffsets7;
varying vec2 uv;
void main()
{
    vec4 offsets[8];
    offsets[0] = _BlurOffsets0; offsets[1] = _BlurOffsets1; offsets[2] = _BlurOffsets2; offsets[3] = _BlurOffsets3;
    offsets[4] = _BlurOffsets4; offsets[5] = _BlurOffsets5; offsets[6] = _BlurOffsets6; offsets[7] = _BlurOffsets7;
    vec4 centre = texture2D(_MainTex, uv);
    // Far receivers get a narrower kernel; taps across a depth step (more
    // than one step of the 8-bit depth) are left out.
    float radius = 1.0 / (1.0 + centre.g * tovix_ShadowBlurParams.y / max(5.0 * tovix_ShadowBlurParams.x, 0.000001));
)shader";
    const char* const turn = R"shader(    // A per-pixel turn of the kernel trades banding for fine noise.
    float a = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
    mat2 turn = mat2(cos(a), sin(a), -sin(a), cos(a));
)shader";
    const char* const loop = R"shader(    float sum = centre.r;
    float weight = 1.0;
    for (int i = 0; i < 8; ++i)
    {
        vec4 tap = texture2D(_MainTex, uv + )shader";
    const char* const tail = R"shader(offsets[i].xy * radius);
        float w = abs(tap.g - centre.g) <= max(tovix_ShadowBlurParams.x, 1.5 / 255.0) ? 1.0 : 0.0;
        sum += tap.r * w;
        weight += w;
    }
    gl_FragColor = vec4(sum / weight, centre.gba);
}
#endif
" } }
        }
    }
})shader";
    return std::string("Shader \"") + name + "\"" + head + (rotated ? turn : "") + loop + (rotated ? "turn * " : "") + tail;
}

const std::string& ShadowScreenBlurText()
{
    static const std::string text = ShadowBlurText("Hidden/Shadow-ScreenBlur", false);
    return text;
}

const std::string& ShadowScreenBlurRotatedText()
{
    static const std::string text = ShadowBlurText("Hidden/Shadow-ScreenBlurRotated", true);
    return text;
}

// Lens flares: the flare texture times the vertex colour, added over the
// image, never depth tested (the ray cast decides visibility).
const char* const kFlareShaderText = R"shader(Shader "Hidden/Internal-Flare" {
    SubShader {
        Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
        Pass {
            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
            Blend One One
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_FlareTexture] { combine texture * primary, texture * primary }
        }
    }
})shader";

// Halos: the global fall-off texture times the vertex colour, added over
// the scene, depth tested so that geometry in front hides them.
const char* const kHaloShaderText = R"shader(Shader "Hidden/Internal-Halo" {
    SubShader {
        Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
        Pass {
            Lighting Off Cull Off ZWrite Off Fog { Mode Off }
            Blend OneMinusDstColor One
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_HaloFalloff] { combine primary * texture alpha, primary * texture alpha }
        }
    }
})shader";

// The pre-pass lights. Each pixel's world position comes back from the
// camera's depth texture along the ray the geometry carries (camera space,
// +z forward: the volume's own view position, or the quad's normal); its
// normal from the normals buffer. The 8-bit buffer holds 2^-light, so lights
// multiply into it (pass 0) and the buffer's clear white means no light; the
// HDR buffer adds (pass 1).
const char* const kPrePassLightGLSL = R"glsl(
#ifdef VERTEX
uniform float _LightAsQuad;
varying vec4 screen;
varying vec3 ray;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    screen = gl_Position;
    vec3 viewRay = (gl_ModelViewMatrix * gl_Vertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewRay, gl_Normal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
#ifdef SHADOWS_NATIVE
uniform sampler2DShadow _ShadowMapTexture;
#else
uniform sampler2D _ShadowMapTexture;
#endif
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
varying vec4 screen;
varying vec3 ray;
void main()
{
    vec2 uv = screen.xy / screen.w * 0.5 + 0.5;
    float depth = texture2D(_CameraDepthTexture, uv).r;
    float eye = 1.0 / (_ZBufferParams.z * depth + _ZBufferParams.w);
    vec3 world = (_CameraToWorld * vec4(ray * (eye / ray.z), 1.0)).xyz;
    vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    float atten = 1.0;
#if defined(POINT) || defined(SPOT)
    vec3 toLight = _LightPos.xyz - world;
    float d2 = dot(toLight, toLight);
    vec3 dir = toLight * inversesqrt(max(d2, 0.000001));
    atten = texture2D(_LightTextureB0, vec2(d2 * _LightPos.w, 0.5)).a;
#else
    vec3 dir = -_LightDir.xyz;
#endif
#ifdef SPOT
    vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
    atten *= cookie.w > 0.0 ? texture2D(_LightTexture0, cookie.xy / cookie.w).a : 0.0;
#endif
#ifdef DIRECTIONAL_COOKIE
    atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(world, 1.0)).xy).a;
#endif
#ifdef SHADOWS_SCREEN
    atten *= texture2D(_ShadowMapTexture, uv).r;
#endif
#ifdef SHADOWS_DEPTH
    vec4 shadow = _World2Shadow * vec4(world, 1.0);
#ifdef SHADOWS_NATIVE
    atten *= max(shadow2DProj(_ShadowMapTexture, shadow).r, _LightShadowData.x);
#else
    atten *= shadow.z / shadow.w <= texture2D(_ShadowMapTexture, shadow.xy / shadow.w).r ? 1.0 : _LightShadowData.x;
#endif
#endif
    vec3 light = _LightColor.rgb * (max(0.0, dot(normal, dir)) * atten);
#ifdef PREPASS_HDR
    gl_FragColor = vec4(light, 0.0);
#else
    gl_FragColor = exp2(-vec4(light, 0.0));
#endif
}
#endif
)glsl";

// One sub-program per light keyword set, each the body above with its
// defines in front; pass 0 for the 8-bit buffer, pass 1 for HDR.
std::string PrePassLightVariants(const char* hdrDefine)
{
    const char* const variants[][2] = {
        {"\"POINT\"", "#define POINT 1\n"},
        {"\"POINT_COOKIE\"", "#define POINT 1\n"},
        {"\"SPOT\"", "#define SPOT 1\n"},
        {"\"SPOT\" \"SHADOWS_DEPTH\"", "#define SPOT 1\n#define SHADOWS_DEPTH 1\n"},
        {"\"SPOT\" \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"", "#define SPOT 1\n#define SHADOWS_DEPTH 1\n#define SHADOWS_NATIVE 1\n"},
        {"\"DIRECTIONAL\"", ""},
        {"\"DIRECTIONAL\" \"SHADOWS_SCREEN\"", "#define SHADOWS_SCREEN 1\n"},
        {"\"DIRECTIONAL_COOKIE\"", "#define DIRECTIONAL_COOKIE 1\n"},
    };
    std::string text;
    for (const auto& v : variants)
        text += std::string("SubProgram \"opengl \" { Keywords { ") + v[0] + " } \"!!GLSL\n" + v[1] + hdrDefine +
                kPrePassLightGLSL + "\" }\n";
    return text;
}

const std::string& PrePassLightingText()
{
    static const std::string text =
        std::string("Shader \"Hidden/Internal-PrePassLighting\" {\n"
                    "    Properties { _LightTexture0 (\"\", any) = \"\" {} _LightTextureB0 (\"\", 2D) = \"\" {} "
                    "_ShadowMapTexture (\"\", any) = \"\" {} }\n"
                    "    SubShader {\n"
                    "        Pass { ZWrite Off Fog { Mode Off } Blend DstColor Zero Program \"vp\" {\n") +
        PrePassLightVariants("") +
        "        } }\n"
        "        Pass { ZWrite Off Fog { Mode Off } Blend One One Program \"vp\" {\n" +
        PrePassLightVariants("#define PREPASS_HDR 1\n") +
        "        } }\n"
        "    }\n"
        "}\n";
    return text;
}

// The main directional light's shadow collected into screen space: red is
// lit (1) or shadowed, green the receiver's depth over the far plane, as the
// blur expects. Each pixel's world position is the camera position plus the
// far-plane ray (texture coordinate 1) times the linear depth.
#define TOVIX_COLLECT_SHADOWS_PROGRAM(KEYWORDS, SAMPLER, LOOKUP) \
    "SubProgram \"opengl \" { " KEYWORDS " \"!!GLSL\n" \
    "#ifdef VERTEX\n" \
    "varying vec2 uv;\n" \
    "varying vec3 worldRay;\n" \
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; worldRay = gl_MultiTexCoord1.xyz; }\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _CameraDepthTexture;\n" \
    "uniform " SAMPLER " _ShadowMapTexture;\n" \
    "uniform vec4 _ZBufferParams;\n" \
    "uniform vec4 _WorldSpaceCameraPos;\n" \
    "uniform mat4 _World2Shadow;\n" \
    "uniform vec4 _LightShadowData;\n" \
    "varying vec2 uv;\n" \
    "varying vec3 worldRay;\n" \
    "void main()\n" \
    "{\n" \
    "    float linear01 = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);\n" \
    "    vec4 coord = _World2Shadow * vec4(_WorldSpaceCameraPos.xyz + worldRay * linear01, 1.0);\n" \
    "    float lit = " LOOKUP ";\n" \
    "    gl_FragColor = vec4(max(lit, _LightShadowData.x), linear01, 1.0, 1.0);\n" \
    "}\n" \
    "#endif\n" \
    "\" }\n"

// The main directional light's shadow collected into screen space: red is
// lit (1) or shadowed, green the receiver's depth over the far plane, as the
// blur expects. Each pixel's world position is the camera position plus the
// far-plane ray (texture coordinate 1) times the linear depth. Native shadow
// maps compare in the sampler.
const char* const kPrePassCollectShadowsShaderText =
    "Shader \"Hidden/Internal-PrePassCollectShadows\" {\n"
    "    Properties { _ShadowMapTexture (\"\", any) = \"\" {} }\n"
    "    SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } Program \"vp\" {\n"
    TOVIX_COLLECT_SHADOWS_PROGRAM("", "sampler2D", "coord.z - 0.005 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0")
    TOVIX_COLLECT_SHADOWS_PROGRAM("Keywords { \"SHADOWS_NATIVE\" }", "sampler2DShadow",
                                  "shadow2D(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.005)).r")
    "    } } }\n"
    "}\n";

#undef TOVIX_COLLECT_SHADOWS_PROGRAM

// The camera's depth-normals texture from the pre-pass buffers, in the
// encoding of the camera's own depth-normals shader: the view-space normal's
// x and y, and the linear depth over the far plane in two 8-bit parts.
const char* const kCombineDepthNormalsShaderText = R"shader(Shader "Hidden/Internal-CombineDepthNormals" {
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off }
            Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 uv;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _ZBufferParams;
uniform mat4 _WorldToCamera;
varying vec2 uv;
void main()
{
    float linear01 = 1.0 / (_ZBufferParams.x * texture2D(_CameraDepthTexture, uv).r + _ZBufferParams.y);
    vec3 n = normalize((_WorldToCamera * vec4(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0, 0.0)).xyz);
    vec2 depth = fract(vec2(1.0, 255.0) * clamp(linear01, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    gl_FragColor = linear01 >= 0.999 ? vec4(0.5, 0.5, 1.0, 1.0) : vec4(n.xy * 0.5 + 0.5, depth);
}
#endif
" } }
        }
    }
})shader";

// Canvas elements: the texture times the vertex colour (batching has put
// the element's colour and alpha in it), blended over what is behind. Masks
// set the stencil values, the mask's end clears its bit with the colour
// mask off; depth testing follows the canvas manager ("tovix_GUIZTestMode":
// always for overlays, less-or-equal for camera and world canvases). A
// program, so that each batch's texture reaches it. The text shader differs
// only by its name, its texture's label and taking the texture's alpha alone.
std::string UIShaderText(const char* name, const char* textureLabel, const char* fragmentColor)
{
    return std::string("Shader \"") + name + R"shader(" {
    Properties {
        _MainTex (")shader" + textureLabel + R"shader(", 2D) = "white" {}
        _Color ("Tint", Color) = (1,1,1,1)
        _StencilComp ("Stencil Comparison", Float) = 8
        _Stencil ("Stencil ID", Float) = 0
        _StencilOp ("Stencil Operation", Float) = 0
        _StencilWriteMask ("Stencil Write Mask", Float) = 255
        _StencilReadMask ("Stencil Read Mask", Float) = 255
        _ColorMask ("Color Mask", Float) = 15
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Stencil { Ref [_Stencil] Comp [_StencilComp] Pass [_StencilOp] ReadMask [_StencilReadMask] WriteMask [_StencilWriteMask] }
            Cull Off Lighting Off ZWrite Off ZTest [tovix_GUIZTestMode] Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            ColorMask [_ColorMask]
            Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec4 color;
varying vec2 uv;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    color = gl_Color;
    uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec4 color;
varying vec2 uv;
void main() { gl_FragColor = )shader" + fragmentColor + R"shader(; }
#endif
" } }
        }
    }
})shader";
}

const std::string& UIDefaultText()
{
    static const std::string text = UIShaderText("UI/Default", "Sprite Texture", "texture2D(_MainTex, uv) * color");
    return text;
}

const std::string& UIDefaultFontText()
{
    static const std::string text =
        UIShaderText("UI/Default Font", "Font Texture", "vec4(color.rgb, color.a * texture2D(_MainTex, uv).a)");
    return text;
}

// A text written out, or one built once at first use.
struct NamedText
{
    const char* name;
    const char* text;
    const std::string& (*built)() = nullptr;
};

const NamedText kBuiltinShaders[] = {
    {"Internal-ErrorShader.shader", kErrorShaderText},
    {"Internal-BlitCopy.shader", kBlitCopyShaderText},
    {"Internal-Clear.shader", kClearShaderText},
    {"Font.shader", kFontShaderText},
    {"Sprites-Default.shader", kSpritesDefaultShaderText},
    {"Internal-GUITexture.shader", kGUITextureShaderText},
    {"Internal-GUITextureClip.shader", kGUITextureClipShaderText},
    {"Internal-GUITextureClipText.shader", kGUITextureClipTextShaderText},
    {"Internal-GUITextureBlit.shader", kGUITextureBlitShaderText},
    {"Camera-DepthTexture.shader", kCameraDepthTextureShaderText},
    {"Camera-DepthNormalTexture.shader", kCameraDepthNormalTextureShaderText},
    {"Shadow-ScreenBlur.shader", nullptr, &ShadowScreenBlurText},
    {"Shadow-ScreenBlurRotated.shader", nullptr, &ShadowScreenBlurRotatedText},
    {"Internal-Flare.shader", kFlareShaderText},
    {"Internal-Halo.shader", kHaloShaderText},
    {"Internal-PrePassLighting.shader", nullptr, &PrePassLightingText},
    {"Internal-PrePassCollectShadows.shader", kPrePassCollectShadowsShaderText},
    {"Internal-CombineDepthNormals.shader", kCombineDepthNormalsShaderText},
    {"UI-Default.shader", nullptr, &UIDefaultText},
    {"UI-DefaultFont.shader", nullptr, &UIDefaultFontText},
};
} // namespace

const char* const kDiffuseShaderText = R"shader(Shader "Diffuse" {
    Properties { _Color ("Main Color", Color) = (1,1,1,1) _MainTex ("Base (RGB)", 2D) = "white" {} }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "Vertex" }
            Material { Diffuse [_Color] Ambient [_Color] }
            Lighting On
            SetTexture [_MainTex] { constantColor [_Color] combine texture * primary DOUBLE, texture * constant }
        }
    }
})shader";

// "Lit": the main texture times the main colour, lit by the ambient light and
// per pixel by the main light (attenuated by its collected screen-space
// shadow where the object receives one) in the base pass, by each further light in an additive pass; casts
// depth into shadow maps and collects the main light's shadow: the
// collector writes lit (1) or shadowed (0) into red and the receiver's depth
// over the far distance into green, as the screen-space blur expects.
const char* const kLitShaderText = R"shader(Shader "Lit" {
    Properties { _Color ("Main Color", Color) = (1,1,1,1) _MainTex ("Base (RGB)", 2D) = "white" {} }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_SCREEN" } "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 normal;
varying vec2 uv;
varying vec4 clip;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
    uv = gl_MultiTexCoord0.xy;
    clip = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
varying vec3 normal;
varying vec2 uv;
varying vec4 clip;
void main()
{
    float lambert = max(dot(normalize(normal), _WorldSpaceLightPos0.xyz), 0.0);
    float shadow = texture2D(_ShadowMapTexture, clip.xy / clip.w * 0.5 + 0.5).r;
    vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    vec3 light = gl_LightModel.ambient.rgb * 2.0 + _LightColor0.rgb * (lambert * shadow);
    gl_FragColor = vec4(albedo * light, 1.0);
}
#endif
" }
                SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 normal;
varying vec2 uv;
varying vec4 clip;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
    uv = gl_MultiTexCoord0.xy;
    clip = gl_Position;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
varying vec3 normal;
varying vec2 uv;
varying vec4 clip;
void main()
{
    float lambert = max(dot(normalize(normal), _WorldSpaceLightPos0.xyz), 0.0);
    float shadow = 1.0;
    vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    vec3 light = gl_LightModel.ambient.rgb * 2.0 + _LightColor0.rgb * (lambert * shadow);
    gl_FragColor = vec4(albedo * light, 1.0);
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "ForwardAdd" }
            ZWrite Off Blend One One
            Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
varying vec3 normal;
varying vec3 world;
varying vec2 uv;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
    world = (_Object2World * gl_Vertex).xyz;
    uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
varying vec3 normal;
varying vec3 world;
varying vec2 uv;
void main()
{
    vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w);
    float lambert = max(dot(normalize(normal), toLight), 0.0);
    vec3 albedo = texture2D(_MainTex, uv).rgb * _Color.rgb;
    gl_FragColor = vec4(albedo * _LightColor0.rgb * lambert, 0.0);
}
#endif
" } }
        }
        Pass {
            Tags { "LightMode" = "ShadowCaster" }
            Fog { Mode Off } Lighting Off Color (1,1,1,1)
        }
        Pass {
            Tags { "LightMode" = "ShadowCollector" }
            Fog { Mode Off } Lighting Off
            Program "vp" {
                SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" } "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _ProjectionParams;
varying vec4 world;
varying float depth;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    world = _Object2World * gl_Vertex;
    depth = gl_Position.w * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
uniform sampler2DShadow _ShadowMapTexture;
varying vec4 world;
varying float depth;
void main()
{
    vec4 coord = _World2Shadow * vec4(world.xyz, 1.0);
    float lit = shadow2D(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.005)).r;
    gl_FragColor = vec4(lit, depth, 0.0, 1.0);
}
#endif
" }
                SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _ProjectionParams;
varying vec4 world;
varying float depth;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    world = _Object2World * gl_Vertex;
    depth = gl_Position.w * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
uniform sampler2D _ShadowMapTexture;
varying vec4 world;
varying float depth;
void main()
{
    vec4 coord = _World2Shadow * vec4(world.xyz, 1.0);
    float lit = coord.z - 0.005 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
    gl_FragColor = vec4(lit, depth, 0.0, 1.0);
}
#endif
" }
            }
        }
    }
})shader";

const BuiltinShaderByName kBuiltinShadersFoundByName[] = {
    {"UI-Default.shader", 10770},
    {"UI-DefaultFont.shader", 10771},
};
const size_t kBuiltinShadersFoundByNameCount = sizeof(kBuiltinShadersFoundByName) / sizeof(kBuiltinShadersFoundByName[0]);

const char* FindBuiltinShaderText(const char* resourceName)
{
    for (const NamedText& entry : kBuiltinShaders)
        if (std::strcmp(entry.name, resourceName) == 0)
            return entry.text != nullptr ? entry.text : entry.built().c_str();
    return nullptr;
}
