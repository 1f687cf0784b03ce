Shader "Inherit" {
    Category {
        ZWrite Off Lighting On
        Category {
            Cull Front
            SubShader {
                Pass { }
                Blend One One
                Pass { ZTest Greater }
            }
        }
        SubShader { Pass { } }
    }
    SubShader { Pass { } }
}
