// Program entry in place of the C runtime's start-up object. The runtime's own start-up code
// brings thread-local storage support, pseudo-relocation, floating-point and signal set-up and
// its own argument globbing, about 10 KB that this program never uses; what it does use is done
// here the same way: the runtime's argument splitting (msvcrt's __getmainargs, no wildcard
// expansion), the static constructors in the linker's order, WinMain with the usual arguments,
// then the functions registered with atexit (static destructors among them) in reverse order.
#include <windows.h>

extern "C" {
typedef void (*StaticFn)();
// Made by the linker: a count (or -1), the constructors, a terminating null.
extern StaticFn __CTOR_LIST__[];
extern StaticFn __DTOR_LIST__[];
// Also the linker's: the start of this program's image, whose address is its module handle.
extern IMAGE_DOS_HEADER __ImageBase;

struct RuntimeStartInfo {
    int newMode;
};
int __cdecl __getmainargs(int* argc, char*** argv, char*** env, int doWildcard,
                          RuntimeStartInfo* startInfo);
void __cdecl __set_app_type(int type);
int __cdecl atexit(StaticFn fn);
void __cdecl QlEntry();
}

namespace {

constexpr int kGuiApp = 2;  // the runtime's own messages then go to message boxes

// Enough for the static destructors of this program; a registration beyond is refused, as the
// runtime refuses one it has no room for.
constexpr int kMaxExitFns = 32;
StaticFn g_exitFns[kMaxExitFns];
int g_exitCount;

void RunStaticDestructors() {
    for (StaticFn* p = __DTOR_LIST__ + 1; *p; ++p) (*p)();
}

// The command line after the program's own name, as WinMain receives it.
LPSTR CommandTail() {
    LPSTR p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p > ' ') ++p;
    }
    while (*p && *p <= ' ') ++p;
    return p;
}

}  // namespace

extern "C" int __cdecl atexit(StaticFn fn) {
    if (g_exitCount >= kMaxExitFns) return -1;
    g_exitFns[g_exitCount++] = fn;
    return 0;
}

// The linker is told to start here (-e); "used" keeps link-time optimisation from dropping it.
extern "C" __attribute__((used)) void __cdecl QlEntry() {
    __set_app_type(kGuiApp);
    int argc = 0;
    char** argv = nullptr;
    char** env = nullptr;
    RuntimeStartInfo startInfo = {0};
    __getmainargs(&argc, &argv, &env, 0, &startInfo);  // fills the runtime's __argc, __argv

    // Constructors run from the last entry to the first, as GCC's own start-up runs them; the
    // list's first word is the count, or -1 when the list ends at a null entry instead.
    size_t count = reinterpret_cast<size_t>(__CTOR_LIST__[0]);
    if (count == static_cast<size_t>(-1))
        for (count = 0; __CTOR_LIST__[count + 1]; ++count) {}
    for (size_t i = count; i >= 1; --i) __CTOR_LIST__[i]();
    atexit(RunStaticDestructors);

    STARTUPINFOA si;
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWDEFAULT;
    int result = WinMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, CommandTail(), show);

    while (g_exitCount > 0) g_exitFns[--g_exitCount]();
    ExitProcess(static_cast<UINT>(result));
}
