#pragma once
// The built-in avatar pictures the program folder ships: skin/header/001.jpg onwards, the
// picture of avatar index i in file i + 1.

#include <QImage>
#include <QString>

// The colour form, or the grey form an offline person's row shows.
enum class AvatarTone { kColour, kGrey };

QString BuiltInAvatarPath(int index);
// The picture of a built-in avatar in the tone, read from its file (and made grey) once per
// process: every contact list draws them all and shares the one copy; null when the file is
// missing or unreadable. Any thread.
QImage BuiltInAvatarPicture(int index, AvatarTone tone = AvatarTone::kColour);
// The picture of an avatar file in the tone, decoded (and made grey) once per process and
// shared by every holder, as BuiltInAvatarPicture's; null when unreadable. Any thread.
QImage AvatarPictureFile(const QString& path, AvatarTone tone = AvatarTone::kColour);
