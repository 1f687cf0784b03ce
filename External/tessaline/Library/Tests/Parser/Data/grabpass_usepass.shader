Shader "Passes" {
    SubShader {
        GrabPass { }
        GrabPass { Name "grab" "_GrabTexture" Tags { "LightMode" = "Always" } Tags { LightMode = Vertex Queue = Overlay } }
        UsePass "Diffuse/BASE"
        Pass { Name "after" }
    }
}
