#pragma once
// The copies of custom emoticon pictures: every picture the user adds or changes is copied
// into the custom folder under a name made from the time, and a name already there gets a
// "(1)", "(2)" ... suffix so that no other emoticon's picture is overwritten.

#include <QDateTime>
#include <QString>

// The extension of a picture's file name from its last dot on, dot included; empty without.
QString PictureExtension(const QString& path);
// A copy added as row number: hour, minute, second and millisecond ("%02d%02d%02d%03d"),
// the number, the source's extension.
QString AddedCopyName(const QDateTime& now, int number, const QString& source);
// A changed or added single picture: seconds since 1970 and the source's extension.
QString TimedCopyName(const QDateTime& now, const QString& source);
// Copies source into folder (ending with '/') under name, or under the first free suffixed
// name; the copy's path, or empty when it failed (logged).
QString CopyIntoFolder(const QString& source, const QString& folder, const QString& name);
// Whether the drive of the path has no more than the bytes free.
bool IsLowOnDisk(const QString& path, qint64 bytes);

// The free space below which adding and saving stop with a message.
inline constexpr qint64 kCopyLeastFree = 20'971'520;
inline constexpr qint64 kSaveLeastFree = 512 * 1024;
