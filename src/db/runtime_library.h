#pragma once

#include <dlfcn.h>

#include <string>

namespace korvell::db {

// Opens a shared library at run time instead of linking it, so that a program starts without
// it and loads it only when a feature needs it. `bind` is called with `symbol(name)`, which
// returns the address of a function of the library (null once one is missing). Returns the
// handle, or null with `failure` set to the loader's message or "file: the missing name"; the
// library is closed again then.
template <typename Bind>
void* OpenRuntimeLibrary(const char* file, Bind bind, std::string& failure) {
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        failure = e ? e : file;
        return nullptr;
    }
    std::string missing;
    bind([&](const char* name) -> void* {
        if (!missing.empty()) return nullptr;
        void* address = ::dlsym(handle, name);
        if (!address) missing = name;
        return address;
    });
    if (missing.empty()) return handle;
    ::dlclose(handle);
    failure = std::string(file) + ": " + missing;
    return nullptr;
}

}  // namespace korvell::db
