Shader "Hidden/InternalClear" {
    Properties { _Color ("Clear colour", Color) = (0, 0, 0, 0) }
    SubShader {
        Tags { "ForceSupported" = "True" }
        Pass {
            ZTest Always Cull Off ZWrite [_ClearDepth]
            ColorMask [_ClearMask]
            Fog { Mode Off }
            Color [_Color]
        }
    }
}
