Shader "Tags" {
    Category {
        Tags { Queue = Geometry Queue = Transparent }
        SubShader {
            Tags { "Queue" = "Overlay" "IgnoreProjector" = "True" }
            Pass { Tags { LightMode = Always LightMode = ForwardBase } }
        }
    }
}
