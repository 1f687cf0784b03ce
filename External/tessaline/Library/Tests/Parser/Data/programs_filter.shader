Shader "Variants" {
    SubShader {
        Pass {
            Program "vp" {
                SubProgram "opengl " { Keywords { "SPOT" } "!!ARBvp1.0 # opengl" }
                SubProgram "d3d9 " { Keywords { "SPOT" } "vs_2_0 // d3d9" }
                SubProgram "gles " { "gles" }
                SubProgram "glesdesktop " { "glesdesktop" }
                SubProgram { "no platform" }
            }
            Program "fp" {
                SubProgram "opengl d3d9 " { "!!ARBfp1.0 # shared" }
            }
        }
    }
}
