#pragma once
// What a program's first lines do before any thread of its own starts.
//
// - Qt takes the first thread that uses its objects (a QFile, a QObject) for the program's main
//   thread. A worker started before the application object that uses Qt first would be taken
//   for it: the application object, made afterwards on this thread, is then not on Qt's main
//   thread, and its windows are never drawn. This thread uses Qt first.
// - The browser control's settings are written into the environment (WebEngineSetup.h). Other
//   threads read the environment without a lock (fontconfig's and the crypto library's start
//   do), and a read while it is written can read freed memory: it is written before they start.
// - The session bus address is written for the same reason (SessionBus.h).

#include "WebEngineSetup.h"

void PrepareProcessBeforeThreads(ChromiumSandbox sandbox);
