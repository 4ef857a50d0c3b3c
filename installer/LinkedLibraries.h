#pragma once
// The shared libraries an ELF program names as needed (its DT_NEEDED entries), read from the
// file itself, without running it or the dynamic loader.

#include <QString>
#include <QStringList>

namespace LinkedLibraries {

// The needed libraries of a 64-bit little-endian ELF file in the order it lists them; false when
// the file cannot be read or is not such a file (every offset and size is checked against it).
bool Read(const QString& path, QStringList* needed);

// The first needed library of the program that is a sanitizer's run-time (AddressSanitizer,
// UndefinedBehaviorSanitizer, ThreadSanitizer, LeakSanitizer), or an empty text.
QString SanitizerRuntime(const QStringList& needed);

}  // namespace LinkedLibraries
