Shader "Properties" {
    Properties {
        _Color ("Colour", Color) = (1, 0.5, 0.25)
        _Vec ("Vector", Vector) = (1, 2, 3, 4)
        [HideInInspector] _Hidden ("Hidden", Float) = 1
        [Toggle(FANCY)] [perrendererdata] _Toggle ("Toggle", Int) = 0
        _FloatVec ("Float as vector", Float) = (0, 0, 0, 1)
        _Shininess ("Shininess", Range (0.03, 1)) = 0.078125
        _MainTex ("Base", 2D) = "white" { TexGen EyeLinear Matrix [_TexMatrix] LightmapMode }
        _Cube ("Cube", Cube) = "" { TexGen CubeReflect }
        _Vol ("Volume", 3D) = "gray" { }
        _Any ("Any", Any) = "black" { 2D }
        _Rect ("Rect", Rect) = "bump" { }
    }
}
