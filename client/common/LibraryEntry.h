#pragma once
// Entry points of a library bound at run time (dlopen).

#include <dlfcn.h>

// Sets the function pointer to the library's symbol of that name; false when it is missing.
template <typename Function>
bool BindLibraryEntry(void* library, const char* name, Function& entry) {
  entry = reinterpret_cast<Function>(dlsym(library, name));
  return entry != nullptr;
}
