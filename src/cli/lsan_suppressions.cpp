// Compiled into the program only in sanitizer builds. fontconfig keeps a few blocks from
// parsing its configuration files unreachable for the life of the process; the leak checker
// is told to leave that library's blocks alone, so that a clean run exits cleanly.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
