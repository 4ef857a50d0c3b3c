#pragma once
// Small services from the desktop shell: the program's private temporary folder, folder
// trees, showing or opening a file, and opening a web link. Nothing here builds a command
// line: files and links go to the desktop through ShellOpener.

#include <QString>

// The program's temporary folder, ending with '/': a private folder (mode 0700, made with
// mkdtemp under the system's temporary folder) that lives until DeleteTempFolder. Later calls
// return the same folder while it still exists as this user's private folder, else make a new
// one. Empty when no folder can be made.
QString GetTempFolder();
// Deletes the temporary folder with all its content (symbolic links inside are removed, never
// followed).
void DeleteTempFolder();

// Creates the folder and every missing parent; a trailing '/' is ignored, an empty path does
// nothing.
void CreateFolderTree(const QString& path);

// Shows the folder of an existing file. For a missing file whose path names a folder (a '/'
// after the first character) opens that folder; a bare file name does nothing.
void SelectInExplorer(const QString& path);

// Opens the file with the desktop's default application; when the desktop has none, opens the
// file's folder instead so that the user can choose a program there.
void OpenWithDialog(const QString& path);

// Opens an http, https or mailto link in the user's browser or mail program. Any other scheme
// (file, javascript, custom handlers) is refused; false when refused or not opened.
bool OpenWebUrl(const QString& link);
// Whether OpenWebUrl takes the link: a valid http or https address with a host, or mailto.
bool IsWebUrl(const QString& link);
