Shader "Empty" { }
