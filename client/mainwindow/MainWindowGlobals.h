#pragma once
// Process-wide values that the main window sets when it opens and the windows above it read.
// UI thread.

#include <QString>

#include "UpdaterHandOver.h"

// The mail client's program, empty when it is not installed.
extern QString g_strMailClientPath;
// setup.ini [showavatar] showbig: the contact panes show large avatars.
extern bool g_bLargeAvatars;
// The face name of the program's default font.
extern QString g_strDefaultFontFace;

// Fills g_strMailClientPath from the mail client's uninstall entry: the program's folder (the
// uninstall command without a leading quote, cut before its last backslash) and
// "\VantorixM.exe"; unchanged when the entry is missing.
void FindMailClientPath();
// Starts the mail client (no arguments, no shell); false when there is none or it did not
// start.
bool RunMailClient(const ProgramLauncher& launch);

// The own account's right to create public groups, as the contact model holds it (its
// privileges); true until the model takes it away.
extern bool g_bMayCreateGroups;
