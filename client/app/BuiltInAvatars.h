#pragma once
// The built-in avatar pictures the program folder ships: skin/header/001.jpg onwards, the
// picture of avatar index i in file i + 1.

#include <QImage>
#include <QString>

QString BuiltInAvatarPath(int index);
// The picture of a built-in avatar, read from its file once per process (every contact list
// draws them all); null when the file is missing or unreadable. Any thread.
QImage BuiltInAvatarPicture(int index);
