Shader "ColorMaterial" {
    SubShader {
        Pass { ColorMaterial AmbientAndDiffuse Lighting On }
        Pass { ColorMaterial /* anything here is skipped */ Emission Lighting Off }
    }
}
