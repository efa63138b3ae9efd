#pragma once
// Included once by each fuzz target that draws text. Fontconfig loses a few bytes while it reads its
// configuration, once a process: not ours to find.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
