#pragma once
// The skin the user chose in the skin chooser becomes the skin of the program: every skinned
// window of this process reloads its pictures at its next paint, the choice is kept in the
// program folder's skin/skin.ini [SKINSET] vantorixq, and the other running instances are
// told to read it again. UI thread.

#include <QString>

// Applies the skin folder skin/<name> of the program folder. Nothing changes (false) for an
// empty name, a name that is not a plain folder name, a folder without its picture pack and
// index or without the icon pack, and the skin already in use. ownAccount is the signed-in
// account: its own instance is not told.
bool ApplyChosenSkin(const QString& name, const QString& ownAccount);
