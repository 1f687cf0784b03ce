Shader "ProgramErrors" {
    SubShader {
        Program "vp" { SubProgram { "outside any pass" } }
        Pass {
            Program "vp" { SubProgram { "first" } }
            Program "vp" { SubProgram { "second" } }
            Program "zz" { SubProgram { "unknown type" } }
        }
    }
}
