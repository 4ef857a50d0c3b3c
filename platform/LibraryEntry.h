#pragma once
// Entry points of a library bound at run time (dlopen), for a library whose work comes after
// the program's start: linked, it would be loaded and relocated before the first window.

#include <dlfcn.h>

#include <QtGlobal>

#include <optional>

// Sets the function pointer to the library's symbol of that name; false when it is missing.
template <typename Function>
bool BindLibraryEntry(void* library, const char* name, Function& entry) {
  entry = reinterpret_cast<Function>(dlsym(library, name));
  return entry != nullptr;
}

// The entry points of a system library, bound the first time they are asked for: the library
// is opened by its file name from the system's library folders (never a path), once per process,
// and stays loaded until the process ends. Entries is a struct of the entry points with
// `bool Bind(void* library)`, one struct per library. Null when the library or one of its entry
// points is missing, which is logged once.
template <typename Entries>
const Entries* SystemLibraryEntries(const char* fileName) {
  static const std::optional<Entries> entries = [fileName]() -> std::optional<Entries> {
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    Entries bound{};
    if (library != nullptr && bound.Bind(library)) return bound;
    qWarning("%s cannot be used: %s", fileName,
             library != nullptr ? "an entry point is missing" : dlerror());
    if (library != nullptr) dlclose(library);
    return std::nullopt;
  }();
  return entries ? &*entries : nullptr;
}
