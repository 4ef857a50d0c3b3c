/*
 * Defines the shared strings: the three names have a default, the rest start empty.
 */
#include "AppGlobals.h"

QString g_strExeName = QStringLiteral("Pelquardo");
QString g_strKeyName = QStringLiteral("Pelquardo");
QString g_strTitleName = QStringLiteral("Pelquardo");
QString g_strScrambledPassword;
QString g_strPasswordMd5;
QString g_strPassword;
QString g_strIconDataPath;
QString g_strIconIndexPath;
QString g_strTempBase;
