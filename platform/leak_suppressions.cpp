// Leaks that the leak checker of sanitizer builds should not pin on this
// program: the D-Bus library, which SDL opens for input methods, keeps a
// buffer it never frees. Outside sanitizer builds nothing calls this.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
