// What the engine draws when a shader cannot run: plain magenta.
Shader "Hidden/InternalErrorShader" {
    SubShader {
        Pass {
            Fog { Mode Off }
            Color (1, 0, 1, 1)
        }
    }
    Fallback Off
}
