#pragma once
// The stored picture codes "[PIC]path[\PIC]" of a message text, shortened for list summaries.

#include <QString>

// Every picture code becomes "[图片]".
void PicTagsToSummary(QString& content);
