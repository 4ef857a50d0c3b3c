#pragma once
// Programs started beside this one (the program itself again, the updater, the crash
// reporter, a program the user chose for a file): without a shell, detached from this
// process, and holding none of its descriptors but the standard three. A descriptor not marked
// close-on-exec would otherwise live on in the started program: the browser module's
// connections to its helper processes are such, and helpers that end when their last
// connection closes would then run as long as the started program does.

#include <QString>
#include <QStringList>

// True when the program was started (a name without a folder is looked up on the path);
// pid, when given, receives its process id.
bool StartDetachedProgram(const QString& program, const QStringList& arguments,
                          qint64* pid = nullptr);
