#pragma once
// The built-in avatar pictures the program folder ships: skin/header/001.jpg onwards, the
// picture of avatar index i in file i + 1.

#include <QString>

QString BuiltInAvatarPath(int index);
