Shader "Stencil" {
    SubShader {
        Pass {
            Stencil {
                Ref 2 ReadMask 3 WriteMask [_WMask]
                Comp Equal Pass Replace Fail Zero ZFail IncrWrap
                CompFront Always PassFront Keep FailFront Invert ZFailFront DecrSat
                CompBack [_BackComp] PassBack IncrSat FailBack DecrWrap ZFailBack [_Op]
            }
        }
    }
}
