// Mesa's GL drivers and EGL keep allocations for the life of the process.
// They are not ours to free, so the sanitizer builds skip them in programs
// that open a GL context. The driver libraries are pinned in memory first:
// once unloaded, their frames have no names and cannot be matched.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libGLdispatch\n"
           "leak:libEGL.so\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libXi\n"
           "leak:libXcursor\n"
           "leak:libXrandr\n"
           "leak:libXext\n"
           "leak:libxkbcommon\n"
           "leak:libdbus-1\n";
}

namespace {
struct PinDrivers {
    PinDrivers() {
        const char* libs[] = {"libEGL.so.1",      "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libGLX.so.0",
                              "libGL.so.1",       "libglapi.so.0",    "libX11.so.6",      "libXext.so.6",
                              "libXi.so.6",       "libXcursor.so.1",  "libXrandr.so.2",   "libXfixes.so.3",
                              "libXss.so.1",      "libxkbcommon.so.0", "libdbus-1.so.3",
                              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
        for (const char* lib : libs) dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
} pinDrivers;
}  // namespace
