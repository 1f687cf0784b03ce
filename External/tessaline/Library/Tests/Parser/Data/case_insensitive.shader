SHADER "Case" {
    subshader {
        PASS { zwrite OFF cull FRONT ztest lequal blend SRCALPHA oneminussrcalpha colormask rgba
            settexture [_MainTex] { COMBINE Texture * Primary }
        }
    }
    FALLBACK off
}
