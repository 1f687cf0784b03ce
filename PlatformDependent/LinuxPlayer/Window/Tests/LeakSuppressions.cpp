// SDL's video start-up leaves a buffer of the D-Bus library allocated until the
// process ends; the leak checker of sanitizer builds is told to pass it over.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
