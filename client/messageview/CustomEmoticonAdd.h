#pragma once
// Adding a message picture to the user's custom emoticons: a copy into the custom folder,
// one more entry in the custom file, and every open view of the set told (the picker's
// cells, the manager's custom page, the main window's custom table). UI thread.

#include <QString>

enum class CustomAddResult { Added, PictureMissing, TooLarge, CopyFailed, FileNotWritten };

// Whether the picture may be added: it exists and is smaller than 1,048,576 bytes.
CustomAddResult CheckCustomPicture(const QString& picture);
// The copy and the entry for a picture that passed the check and the add dialog. copy
// receives the copy's path.
CustomAddResult AddToCustomSet(const QString& picture, const QString& name,
                               const QString& shortcut, QString* copy = nullptr);
