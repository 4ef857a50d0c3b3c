#pragma once
// One comment of a vote as the comments page shows it: the commenter's name and the date over
// the text, both escaped, so that what a user typed is shown literally; each system
// emoticon's code in the text becomes its 24 x 24 thumbnail.

#include <QString>

#include <vector>

#include "EmoticonFile.h"
#include "VoteCommentRecord.h"

// thumbnails is the folder of the emoticons' small pictures, ending with '/'.
QString FormatVoteComment(const VoteCommentRecord& comment, const QString& name,
                          const std::vector<EmoticonEntry>& emoticons = {},
                          const QString& thumbnails = {});
