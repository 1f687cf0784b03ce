#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"

#include <cstring>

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
// tint), blended over what is behind, both faces, no depth writes.
const char* const kSpritesDefaultShaderText = R"shader(Shader "Sprites/Default" {
    Properties { _MainTex ("Sprite Texture", 2D) = "white" {} _Color ("Tint", Color) = (1,1,1,1) }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" "CanUseSpriteAtlas" = "True" }
        Pass {
            Lighting Off Cull Off ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine texture * primary }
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

struct NamedText
{
    const char* name;
    const char* text;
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
    {"Internal-Flare.shader", kFlareShaderText},
    {"Internal-Halo.shader", kHaloShaderText},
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

const char* FindBuiltinShaderText(const char* resourceName)
{
    for (const NamedText& entry : kBuiltinShaders)
        if (std::strcmp(entry.name, resourceName) == 0)
            return entry.text;
    return nullptr;
}
