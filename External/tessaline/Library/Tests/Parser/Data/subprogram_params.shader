Shader "Parameters" {
    SubShader {
        Pass {
            GpuProgramID 42
            Program "vp" {
                SubProgram "opengl " {
                    Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
                    Bind "vertex" Vertex Bind "normal" Normal Bind "texcoord" TexCoord0 Bind "color" Color
                    Matrix 0 [glstate_matrix_mvp]
                    Matrix 4 [_Object2World] 3
                    MatrixHalf 8 [_World2Object]
                    Vector 12 [_Color]
                    Vector 13 [_MainTex_ST] 2
                    Float 14 [_Cutoff]
                    ScalarInt 15 [_Count] ScalarBool 16 [_On] ScalarHalf 17 [_H] ScalarShort 18 [_S]
                    VectorInt 19 [_VI] 2 VectorBool 20 [_VB] 3 VectorHalf 21 [_VH] 4 VectorShort 22 [_VS] 1
                    SetTexture 0 [_MainTex] 2D 1
                    SetTexture 1 [_Cube] Cube
                    SetTexture [_Volume] 3D
                    ConstBuffer "TovixPerDraw" 336
                    Vector 0 [_InBuffer]
                    Matrix 16 [_InBufferMatrix]
                    BindCB "TovixPerDraw" 1
                    SetBuffer 2 [_Particles]
                    "!!ARBvp1.0
END"
                }
            }
        }
    }
}
