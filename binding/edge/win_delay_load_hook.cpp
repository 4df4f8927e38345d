// Windows builds only. The module's Node-API functions are imported from a
// DLL named "node.exe" and delay-loaded (linker option /DELAYLOAD:node.exe),
// so each is bound at its first call rather than when the module is loaded.
// This hook is called by the delay-load helper just before it would load that
// DLL from disk; it hands back the running process instead, so the module
// binds to whichever Node the process runs, under any executable name: the
// shared Node library when the process has libnode.dll loaded (an embedding
// host), otherwise the process's main executable (node.exe itself or a
// renamed copy of it).
//
// Not built or run on Linux or macOS, where the dynamic linker resolves the
// Node-API symbols against the host process directly.

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <delayimp.h>
#include <string.h>

namespace {

FARPROC WINAPI bind_to_host_process(unsigned int event, PDelayLoadInfo info) {
    // Every other event and every other DLL: nullptr lets the helper carry on
    // with its usual loading.
    if (event != dliNotePreLoadLibrary || _stricmp(info->szDll, "node.exe") != 0) {
        return nullptr;
    }
    HMODULE host = GetModuleHandleA("libnode.dll");
    if (host == nullptr) {
        host = GetModuleHandleA(nullptr);
    }
    return reinterpret_cast<FARPROC>(host);
}

}  // namespace

// The delay-load helper calls the hook through this pointer, which it finds
// by this name at link time. Its declaration in delayimp.h is const in
// current MSVC headers and not in older ones; decltype matches either, and
// that declaration (extern "C") gives this definition its C linkage.
decltype(__pfnDliNotifyHook2) __pfnDliNotifyHook2 = bind_to_host_process;

#endif  // _WIN32
