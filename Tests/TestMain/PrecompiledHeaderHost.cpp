// Compiled with the tests' settings so that its target builds the precompiled
// headers the test executables reuse (cmake/TovixTargets.cmake).
