Shader "Blending" {
    SubShader {
        Pass { Blend SrcAlpha OneMinusSrcAlpha BlendOp RevSub }
        Pass { Blend One Zero, DstColor SrcAlphaSaturate BlendOp Max, LogicalXor }
        Pass { Blend [_Src] [_Dst] BlendOp [_Op] Blend Off }
        Pass { ColorMask RGB AlphaTest Greater 0.5 Offset -1, -1 AlphaToMask On }
        Pass { ColorMask 0 AlphaTest On [_Cutoff] ZTest Off Cull Back }
        Pass { ColorMask A AlphaTest [_Func] [_Ref] ZTest [_ZTest] Cull [_Cull] SeparateSpecular On }
    }
}
