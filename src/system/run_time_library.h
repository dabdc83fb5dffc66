#pragma once

// Functions of a shared library opened by name with dlopen: libraries that only some work
// needs, loaded when that work starts rather than when the program does.

#include <dlfcn.h>

#include <cstring>

namespace melvanda {

// Looks `name` up in the opened `library` and stores it in `function`; false when it lacks it.
template <typename Function>
bool bindFunction(void* library, const char* name, Function& function) {
    void* symbol = dlsym(library, name);
    // A function pointer and an object pointer have the same representation on this platform;
    // copying the bits keeps the conversion free of undefined casts.
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return symbol != nullptr;
}

}  // namespace melvanda
