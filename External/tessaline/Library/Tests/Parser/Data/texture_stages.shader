Shader "Stages" {
    SubShader {
        Pass {
            SetTexture [_A] { combine texture }
            SetTexture [_B] { combine previous + texture, previous +- texture }
            SetTexture [_C] { combine previous - texture Quad, previous dot3 texture }
            SetTexture [_D] { combine previous dot3rgba texture, One - texture lerp(previous alpha) constant alpha }
            SetTexture [_E] { combine previous * texture +- constant, previous * texture - primary Double }
            SetTexture [_F] { ConstantColor (1, 0.5, 0.25, 1) Matrix [_Rotation] combine constant * previous }
            SetTexture [_G] { ConstantColor [_Tint] combine texture * constant }
            SetTexture [_H]
        }
    }
}
