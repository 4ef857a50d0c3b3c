#pragma once
// Saving a message view's picture under a new name: what the save dialog offers for a picture
// (its default name, extension and filters) and the writing by the chosen name's extension.

#include <QString>

struct SaveAsOffer {
  QString defaultName;       // the picture's file name without its extension
  QString defaultExtension;  // lower case, without the dot
  QString filter;            // for the desktop's save dialog, the default first
};

// What to offer for the picture; contentType is the type found in the file's bytes
// ("jpg", "png", "gif", "bmp", ...), used when the name has no extension.
SaveAsOffer OfferToSaveAs(const QString& picture, bool animated, const QString& contentType);

enum class SaveAsResult { Saved, Copied, NotLoaded, NotWritten };

// Writes the picture to target by target's extension: JPEG, PNG and BMP are encoded; a GIF
// is copied when the picture is animated or already a GIF, and any other still picture is
// written as a one-frame GIF over white; any other extension is a copy.
// A picture that does not load writes nothing.
SaveAsResult SavePictureAs(const QString& picture, bool animated, const QString& target);
