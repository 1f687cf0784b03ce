Shader "Directives" {
    /* a /* nested */ comment */
    // a line comment
#line 50
    SubShader {
#warning Only a warning
        Pass { }
    }
#error Broken shader
}
