#pragma once
// One comment of a vote as the comments page shows it: the commenter's name and the date over
// the text, both escaped, so that what a user typed is shown literally.

#include <QString>

#include "VoteCommentRecord.h"

QString FormatVoteComment(const VoteCommentRecord& comment, const QString& name);
