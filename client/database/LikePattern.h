#pragma once
// The bound value of "column LIKE ? ESCAPE '\'" that finds a text anywhere in the column: the
// text's own "\", "_" and "%" are escaped, so that names holding them are found literally.

#include <QString>

QString LikeContainsPattern(const QString& text);
