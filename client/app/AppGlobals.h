#pragma once
// Process-wide values that start-up fills and the login and main windows read. The account
// being signed in is SignInValues::SignInAccount (and SessionPaths::Account once chosen); the
// skin folder and pack paths are those of SkinFiles.h. User-interface thread only.

#include <QString>

extern QString g_strExeName;    // the executable's file name (OEMSet [OEM] ExeName)
extern QString g_strKeyName;    // the product key (OEMSet [OEM] KeyName)
extern QString g_strTitleName;  // title of the login and main windows ([OEM] ExeTitleName)

extern QString g_strScrambledPassword;  // the scrambled password given on the command line
extern QString g_strPasswordMd5;        // lower-case hex MD5 of the password being signed in
extern QString g_strPassword;           // the password of the signed-in account

extern QString g_strIconDataPath;   // <program folder>/skin/ico/kivicodata
extern QString g_strIconIndexPath;  // <program folder>/skin/ico/kivicoindex.ini
extern QString g_strTempBase;       // the temporary folder, ending in '/'
