Shader "Levels" {
    SubShader { LOD 300 Pass { Name "Base" } Pass { Name "second pass" GpuProgramID 7 } }
    SubShader { LOD 100 Tags { "Queue" = "Transparent+1" } Pass { } }
}
