Shader "Channels" {
    SubShader {
        BindChannels { Bind "Vertex", vertex Bind "normal", normal }
        Pass {
            BindChannels {
                Bind "texcoord", texcoord0 Bind "texcoord1", texcoord1 Bind "COLOR", color
                Bind "tangent", attr4 Bind "vertex", texcoord2
                Bind "tangent", normal
            }
        }
    }
}
