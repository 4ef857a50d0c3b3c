#pragma once
// What the feed's fragments and pages share: what they are filled with beyond the store, the
// escaping of outside text, pictures and avatars. Every text from a user or the service goes
// into the HTML escaped; every picture is a file of the program folder or of the user's own
// folders, named by the program.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "ContactInfo.h"
#include "MentionText.h"

struct FeedPageContext {
  std::int32_t ownId = 0;  // the signed-in user's contact id
  // The system emoticons: each code with its picture file, index by index.
  QStringList emoticonCodes;
  QStringList emoticonFiles;
  // The organisation's persons in list order: the mention picker of the detail page offers them.
  std::vector<MentionCandidate> people;
  // Asks for the download of a received feed picture that is not there yet.
  std::function<void(std::uint32_t owner, std::uint32_t fileId)> queueDownload;
  // The current time in seconds since 1970.
  std::function<std::int64_t()> now;
};

// Text as HTML: & " < > escaped, blanks kept, line breaks as <br>.
QString HtmlText(QString text);
// A file as the value of an src or href attribute in double quotes.
QString HtmlFileAttribute(const QString& path);
// The class of a picture grid of n pictures: "tup_01" for one, "tup_02" for two or four,
// "tup_03" for three, five or more.
QString PictureGridClass(std::size_t n);
// Every emoticon code in the HTML whose picture file exists, as that picture.
QString ReplaceEmoticons(QString html, const FeedPageContext& context);

// The contact's record from the contact directory (the contact table too when useTable);
// the id stays -1 when nobody has it.
ContactInfo LookUpContact(std::int32_t id, bool useTable);
// The avatar picture of the contact: the own picture file of the user folder for index 10000
// (the built-in picture of the sex when that file is missing), else the built-in picture of
// the index.
QString GetAvatarPath(const ContactInfo& contact, std::int32_t id);
