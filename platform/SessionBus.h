#pragma once
// The address of the desktop's session bus, written into the environment before any thread
// starts.
//
// Without an address in the environment the bus library, when it finds no bus at the user's
// standard place, launches one for the X11 display: it forks the bus launcher from the thread
// that connects (Qt's bus thread, at the first accessibility event of a window). A child forked
// from a threaded process can wait forever, before it reaches exec, for a lock another thread
// held at the fork (the loader's, while a worker loads a plug-in); the thread that asked for
// the bus then waits for it, the start never shows its window, and the child stays behind.
// With the standard place written as the address the library connects there as it would have
// first, and where no bus listens the connection fails at once: the program goes on without
// the bus (no saved password in the keyring, no accessibility bus), and nothing is forked.

#include <QByteArray>

#include <sys/types.h>

// The session bus address to use: current when one is set, else the user's bus at its
// standard place, "unix:path=<runtime folder>/bus" (the runtime folder "/run/user/<uid>" where
// none is set).
QByteArray SessionBusAddress(const QByteArray& current, const QByteArray& runtimeFolder,
                             uid_t user);

// Writes SessionBusAddress of this process's environment into DBUS_SESSION_BUS_ADDRESS.
void PrepareSessionBus();
