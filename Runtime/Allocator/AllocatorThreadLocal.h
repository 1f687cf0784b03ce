#pragma once
// Marks the thread-locals read on every allocation as static TLS
// (initial-exec): an access is then one load off the thread pointer, not a
// runtime call that makes the caller save its registers first. The engine's
// libraries are static and linked into executables, where this always holds.
#define TOVIX_HEAP_TLS __attribute__((tls_model("initial-exec")))
