#pragma once
// The loader of the program's modules: libraries of the program's own that it opens only when
// a feature first needs them (the browser control, the sound players), so that their heavy
// libraries stay out of the program's start. A module is a Qt plug-in in the executable's own
// folder (where it ships), never in the current folder (which a developer switch may make the
// program folder) or on the library search path; once loaded it stays until the process
// ends. Each path is tried once: later calls give the first answer. UI thread only.

#include <QString>

class ProgramModule {
 public:
  // The object of the interface iid (what names it in failures) that the module fileName
  // offers, loaded on the first call; nullptr when the module cannot be loaded or offers no
  // such interface. The first failure for a path is described in *failure; later calls for
  // that path leave *failure empty, so that callers report it once.
  static void* Interface(const QString& fileName, const char* iid, const char* what,
                         QString* failure);
  template <class T>
  static T* Get(const QString& fileName, const char* what, QString* failure) {
    return static_cast<T*>(Interface(fileName, qobject_interface_iid<T*>(), what, failure));
  }
  // Why the module fileName could not be loaded, as its first load described it: empty when it
  // loaded or has not been tried.
  static QString Failure(const QString& fileName);
  // Where the module is looked for: in the executable's folder unless another was set.
  static QString Path(const QString& fileName);
  // Looks for modules in this folder from now on (empty: the executable's); programs and tests
  // run from outside the program folder. A relative folder is refused at the load.
  static void SetFolder(const QString& folder);
};
