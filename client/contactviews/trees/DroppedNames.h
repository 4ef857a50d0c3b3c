#pragma once
// The names dropped on a list, checked: only local paths of at most 2048 characters that
// exist, cleaned and absolute; folders apart from files. Anything else is left out.

#include <QList>
#include <QUrl>

#include "contactviews/trees/DroppedFiles.h"

DroppedFiles SplitDroppedNames(const QList<QUrl>& urls);
