/*
 * Helpers that make outside text, files and contacts fit for the feed's HTML. Escaping comes first
 * and ReplaceEmoticons second, since it searches escaped HTML and inserts tags that must not be
 * escaped afterwards.
 */
#include "FeedHtml.h"

#include <QFileInfo>

#include <algorithm>

#include "AppPaths.h"
#include "ContactDirectory.h"
#include "FeedLinks.h"
#include "StatementSupport.h"
#include "TextHelpers.h"

QString HtmlText(QString text) {
  return EscapeText(kEscapeHtml, text);
}

QString HtmlFileAttribute(const QString& path) {
  return LocalFileUrl(path);
}

QString PictureGridClass(std::size_t n) {
  return QStringLiteral("tup_0%1").arg(n == 1 ? 1 : (n == 2 || n == 4) ? 2 : 3);
}

QString ReplaceEmoticons(QString html, const FeedPageContext& context) {
  // Codes and files are paired by index; surplus entries of the longer list are ignored.
  const qsizetype count = std::min(context.emoticonCodes.size(), context.emoticonFiles.size());
  // Codes are replaced in list order, so where one code contains another, the earlier one wins.
  for (qsizetype i = 0; i < count; ++i) {
    // The code as the escaped HTML holds it; most codes have nothing to escape.
    const QString& raw = context.emoticonCodes[i];
    const bool plain = std::none_of(raw.begin(), raw.end(), [](QChar c) {
      return c == u'&' || c == u'"' || c == u' ' || c == u'<' || c == u'>' || c == u'\r' ||
             c == u'\n';
    });
    const QString code = plain ? raw : HtmlText(raw);
    // An empty code would match between all characters. The disk is asked last, only for codes
    // that occur in the text.
    if (code.isEmpty() || !html.contains(code) || !QFileInfo(context.emoticonFiles[i]).isFile())
      continue;
    html.replace(
        code, QStringLiteral("<img src=\"%1\">").arg(HtmlFileAttribute(context.emoticonFiles[i])));
  }
  return html;
}

ContactInfo LookUpContact(std::int32_t id, bool useTable) {
  ContactInfo contact;
  ContactDirectory::Current().GetContactInfo(id, contact, useTable);
  return contact;
}

namespace {

QString BuiltInAvatar(int number) {
  return AppPaths::ProgramPath(
      QStringLiteral("skin/header/%1.jpg").arg(number, 3, 10, QLatin1Char('0')));
}

}  // namespace

QString GetAvatarPath(const ContactInfo& contact, std::int32_t id) {
  if (contact.m_nAvatar == 10000) {
    const QString own = QStringLiteral("%1/avatar/avatar_%2")
                            .arg(UserFolderPath())
                            .arg(static_cast<std::uint32_t>(id));
    if (QFileInfo::exists(own)) return own;
    // A sex other than 1 or 2 uses picture 3, that is "003.jpg".
    return BuiltInAvatar(contact.m_nSex == 1 || contact.m_nSex == 2 ? contact.m_nSex : 3);
  }
  // Files count from 1: index 0 and negative ones give "001.jpg", index 7 gives "008.jpg".
  return BuiltInAvatar(std::max(contact.m_nAvatar, 0) + 1);
}
