Shader "Deps" {
    Dependency "AddPassShader" = "Hidden/Add"
    Dependency "BaseMapShader" = "Diffuse"
    CustomEditor "MyEditor"
    Fallback "Diffuse", 2
}
