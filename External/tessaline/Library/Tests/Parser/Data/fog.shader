Shader "Fog" {
    SubShader {
        Pass { Fog { Mode Exp2 Color (0.5, 0.5, 0.5) Density 0.25 Range 1, [_FogEnd] } }
        Pass { Fog { Mode Global Color [_FogTint] } }
        Pass { Fog { Mode Linear } }
    }
}
