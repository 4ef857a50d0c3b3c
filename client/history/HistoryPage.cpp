/*
 * Turns a list of stored messages into one HTML page by filling a template's repeated section once
 * for each message shown. The two public render methods differ only in a flag passed to Render,
 * which loads the template, fills its style section, appends the messages in the order given and
 * writes the result to the path. Each message's content becomes HTML through one of three routes
 * (location, video clip, or text with picture tags), and search hits are marked last. The emoticon
 * table and picture settings are prepared in the constructor and shared by all later renders.
 */
#include "HistoryPage.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <map>

#include "AppPaths.h"
#include "Colorref.h"
#include "ContactSettings.h"
#include "FileResultText.h"
#include "GoogleMapInfo.h"
#include "HistoryKind.h"
#include "HtmlTemplate.h"
#include "Log.h"
#include "MsgDB.h"
#include "NoticeLine.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "SharedPictures.h"
#include "SkinCheck.h"
#include "StatementSupport.h"
#include "TextHelpers.h"
#include "TextLists.h"

namespace {

const QString kVideoStart = QStringLiteral("[\\INSVIDEOID:");
// CSS put into a field to hide the part of the template it belongs to; a field left empty adds no
// such rule.
const QString kHidden = QStringLiteral("display:none;");

// The fields of a message, each set for every message (none keeps a previous message's value).
struct MessageFields {
  std::map<QByteArray, QString> values;
  MessageFields() {
    for (const char* name :
         {"DIVCLASS", "LOOKSHOW",      "ANSWERMSG",  "DIVCONTENT",   "TITLESHOW",
          "SENDNAME", "FILEPATH",      "MSGTYPE",    "MSGID",        "CHATID",
          "BTNID",    "SHOWVOICE",     "VOICEPATH",  "SHOWLOCATION", "FONTSTYLE",
          "CONTENT",  "TIMELINETITLE", "LINEHEIGHT", "MSGSHOW",      "TIMELINETEXT"})
      values[name] = QString();
  }
  // at() throws for a name missing from the constructor's list, so a new template field must be
  // added there first.
  QString& operator[](const char* name) { return values.at(name); }
  void AppendTo(HtmlTemplate& page) const {
    for (const auto& [name, value] : values)
      page.SetField(name, value.toUtf8());
    page.AppendSection();
  }
};

// Writes the page beside the file and puts it in the file's place, so that a view loading
// the page never reads half of one. A page is shown once and written again for the next one,
// so it is not synced to the disk (a sync costs more than the rest of a page turn).
bool WriteReplacing(const QString& path, const QByteArray& bytes) {
  // The temporary file stands in the target's own folder because a rename cannot cross file
  // systems.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  // Without the flush, bytes still in the buffer would be missing from the page when the rename
  // puts it in place.
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) return false;
  // POSIX rename puts the new page in the old one's place in one step.
  if (std::rename(QFile::encodeName(file.fileName()).constData(),
                  QFile::encodeName(path).constData()) != 0)
    return false;
  // Until here a failed step leaves automatic removal on, so the destructor deletes the partial
  // file; after the rename the temporary name is no longer this object's to delete.
  file.setAutoRemove(false);
  return true;
}

// Encodes separators too: "/a b" becomes "%2Fa%20b". The result is plain ASCII, so reading it as
// Latin-1 loses nothing.
QString Percent(const QString& text) {
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The link of the map service's page of a location: its host is the [map] LocationPageHost
// setting of conf/server.ini; none without one.
QString LocationPage(const QString& longitude, const QString& latitude) {
  const QString host = ProfileIni::GetString(ServerSettingsFile(), QStringLiteral("map"),
                                             QStringLiteral("LocationPageHost"))
                           .trimmed();
  // The setting may only name a host; a slash, question mark or hash would change which path or
  // query the link opens.
  if (host.isEmpty() || host.contains(u'/') || host.contains(u'?') || host.contains(u'#'))
    return {};
  return QStringLiteral("https://%1/geocoder?coord=%2,%3").arg(host, longitude, latitude);
}

// A location message's content (latitude, longitude, a field, the place's label); nothing
// when it does not hold four fields with numeric coordinates.
std::optional<QString> LocationHtml(const QString& content) {
  QStringList fields;
  SplitStringList(content, fields);
  // The coordinates go into the link without encoding, so they must be proven numeric before
  // LocationPage gets them.
  if (fields.size() != 4 || !IsCoordinateText(fields[0]) || !IsCoordinateText(fields[1]))
    return std::nullopt;
  QString label = fields[3];
  EscapeText(0, label);
  // The content holds latitude first, while LocationPage takes longitude first, hence the swapped
  // indexes.
  const QString page = LocationPage(fields[1], fields[0]);
  if (page.isEmpty()) return QStringLiteral("我在这里(%1)").arg(label);
  QString shown = page;
  EscapeText(0, shown);
  // The three values are filled in by one arg call, so a "%2" typed in the label is not taken for
  // a placeholder.
  return QStringLiteral("我在这里(%1)，点击查看：<A href=\"%2\">%3</A>")
      .arg(label, HtmlAttribute(HistoryLink(QStringLiteral("map"), QStringLiteral("url"), page)),
           shown);
}

QString SkinPicture(const char* name) {
  return QUrl::fromLocalFile(AppPaths::ProgramPath(QStringLiteral("skin/") + QLatin1String(name)))
      .toString(QUrl::FullyEncoded);
}

// The clip name from the message is used only for the lookup; the link carries the path that was
// found, and without one a picture with no link is shown.
QString VideoHtml(const QString& clip) {
  if (const std::optional<QString> found = FindUserPicture(clip, false))
    return QStringLiteral("视频消息<A href=\"%1\"><img src=\"%2\"></A>")
        .arg(HtmlAttribute(HistoryLink(QStringLiteral("video"), QStringLiteral("path"), *found)),
             HtmlAttribute(SkinPicture("playvideo.png")));
  return QStringLiteral("视频消息<img src=\"%1\" />")
      .arg(HtmlAttribute(SkinPicture("failvideo.png")));
}

// Whether a position of an HTML text run lies inside a character reference ("&amp;"), after its
// "&" and up to its ";".
bool InsideReference(const QString& run, qsizetype at) {
  // A start position of -1 would make lastIndexOf search from the end of the run. In "a&amp;b"
  // positions 2 to 5 count as inside, 1 and 6 do not.
  if (at == 0) return false;
  const qsizetype start = run.lastIndexOf(u'&', at - 1);
  return start >= 0 && run.indexOf(u';', start) >= at;
}

// Marks every place of the HTML text where the escaped search text stands (letters' case aside),
// in text only: neither in a tag nor across a character reference.
QString MarkSearchText(const QString& html, QString text) {
  // The search text is escaped so that it can match text that is already HTML. An empty one would
  // match at every position, so it returns early.
  EscapeText(kEscapeHtml, text);
  if (text.isEmpty()) return html;
  QString marked;
  qsizetype at = 0;
  while (at < html.size()) {
    if (html[at] == u'<') {
      // A tag is copied unchanged; one that is never closed takes the rest of the text with it.
      const qsizetype end = html.indexOf(u'>', at);
      const qsizetype next = end < 0 ? html.size() : end + 1;
      marked += html.mid(at, next - at);
      at = next;
      continue;
    }
    const qsizetype end = html.indexOf(u'<', at);
    const QString run = html.mid(at, (end < 0 ? html.size() : end) - at);
    qsizetype from = 0;
    // The search moves on by one character, so a rejected match cannot hide a valid one
    // overlapping it, while "from" keeps marks from overlapping. Searching "aa" in "aaaa" marks
    // positions 0 and 2 and skips 1.
    for (qsizetype found = run.indexOf(text, 0, Qt::CaseInsensitive); found >= 0;
         found = run.indexOf(text, found + 1, Qt::CaseInsensitive)) {
      if (found < from || InsideReference(run, found) || InsideReference(run, found + text.size()))
        continue;
      marked += run.mid(from, found - from) + QStringLiteral("<span class=\"hit\">") +
                run.mid(found, text.size()) + QStringLiteral("</span>");
      from = found + text.size();
    }
    marked += run.mid(from);
    at += run.size();
  }
  return marked;
}

// Uses the local time zone, so a new day starts at local midnight.
QString DateOf(std::int64_t time) {
  return QDateTime::fromSecsSinceEpoch(time).date().toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// The reader is kept by reference and must outlive this object.
HistoryPage::HistoryPage(const CMsgDB& reader, std::function<bool(const QString&)> unavailable)
    : m_reader(reader) {
  LoadEmoticonTable(m_pictures.emoticonCodes, m_pictures.emoticonFiles, UserFolderPath(),
                    AppPaths::ProgramPath(QStringLiteral("skin/emoticons")) + u'/',
                    kSystemEmoticonLimit);
  m_pictures.nullPicture = AppPaths::ProgramPath(QStringLiteral("skin/null.gif"));
  m_pictures.unavailable = std::move(unavailable);
}

QString HistoryPage::TemplatePath() {
  const QString skin = ReadSkinName();
  const QString name =
      skin == u"default" ? QStringLiteral("temp.html") : QStringLiteral("temp_%1.html").arg(skin);
  return AppPaths::ProgramPath(QStringLiteral("kivtpl/") + name);
}

QString HistoryPage::FileResultText(const QString& content) const {
  // The leading "::" picks the free function; without it the name would find this member.
  return ::FileResultText(content, [this](std::int32_t id) { return m_reader.GetPartnerName(id); });
}

bool HistoryPage::RenderHistoryHtml(const std::vector<HistoryMessage>& messages,
                                    const QString& path) const {
  return Render(messages, path, false);
}

bool HistoryPage::RenderTimelineHtml(const std::vector<HistoryMessage>& messages,
                                     const QString& path) const {
  return Render(messages, path, true);
}

// Whenever this returns false, a page already at the path is left as it was. An empty list still
// writes a page.
bool HistoryPage::Render(const std::vector<HistoryMessage>& messages, const QString& path,
                         bool timeline) const {
  const QString templatePath = TemplatePath();
  HtmlTemplate page;
  if (page.Load(templatePath) != 0) {
    LogError(__FILE__, __LINE__, u"模板载入错误！\r\n%s\r\n", templatePath);
    return false;
  }
  // A template may lack this section, but not MENUSECTION below.
  if (page.EnterSection("CSSSECTION")) {
    page.SetField("SKINPATH", HtmlAttribute(ReadSkinName()).toUtf8());
    page.AppendSection();
    page.LeaveSection();
  }
  if (!page.EnterSection("MENUSECTION")) {
    LogError(__FILE__, __LINE__, u"模板载入错误！\r\n%s\r\n", templatePath);
    return false;
  }
  QString previousDate;
  for (const HistoryMessage& message : messages) {
    // Compares with the preceding message only, so messages must arrive in time order to get one
    // date line per day. The empty start value gives the first message a line.
    if (timeline && DateOf(message.time) != previousDate) {
      previousDate = DateOf(message.time);
      MessageFields line;
      // A date line uses the same template section as a message, with the message parts hidden;
      // messages in turn hide TIMELINETITLE.
      line["MSGSHOW"] = line["SHOWVOICE"] = line["FONTSTYLE"] = kHidden;
      line["LINEHEIGHT"] = QStringLiteral("height:15px;");
      line["TIMELINETEXT"] = previousDate;
      line.AppendTo(page);
    }
    MessageFields fields;
    QString content = message.content;
    if (message.side == HistorySide::kOwn) fields["DIVCLASS"] = QStringLiteral("name_come");
    if (message.side == HistorySide::kOther) fields["DIVCLASS"] = QStringLiteral("name_back");
    if (!message.searchHit) fields["LOOKSHOW"] = kHidden;
    if (!timeline && IsFileResultNotice(message.sender, content)) content = FileResultText(content);
    if (timeline || message.sender == -2) fields["ANSWERMSG"] = kHidden;
    QString header = message.header;
    QString css;
    if (message.side == HistorySide::kNotice) {
      fields["DIVCONTENT"] = QStringLiteral("shark");
      css = QStringLiteral("font-size:12px;color:%1;").arg(ColorFromRef(kNoticeColour).name());
      header.clear();
    } else {
      fields["DIVCONTENT"] = QStringLiteral("content");
      css = StyleToCss(message.style);
    }
    header.remove(QStringLiteral("\r\n"));
    EscapeText(0, header);
    fields["SENDNAME"] = header;
    fields["FILEPATH"] = Percent(path);
    fields["MSGTYPE"] = QString::number(message.kind);
    fields["MSGID"] = QString::number(message.id);
    if (message.kind != HistoryKind::kVerification)
      fields["CHATID"] = QString::number(message.partner);
    fields["BTNID"] = QStringLiteral("b%1").arg(message.id);
    bool converted = false;
    const QString voice = ResolveAudioTags(content);
    if (!voice.isEmpty()) {
      fields["VOICEPATH"] = Percent(voice);
      css = QStringLiteral("font-size:12px;color:#000000;");
    } else {
      fields["SHOWVOICE"] = kHidden;
      // A clip is looked for only when there is no voice path, and its HTML replaces the whole
      // content, including text around the tag.
      const QString clip = ExtractBetween(content, kVideoStart, QStringLiteral("]"));
      if (!clip.isEmpty()) {
        content = VideoHtml(clip);
        converted = true;
      }
    }
    if (message.messageType == 2) {
      // Reads the stored content, since the local copy may already have been rewritten. If it
      // cannot be parsed, the message is left off the page.
      const std::optional<QString> location = LocationHtml(message.content);
      if (!location) continue;
      content = *location;
      converted = true;
      fields["SHOWLOCATION"] = kHidden;
    }
    fields["FONTSTYLE"] = HtmlAttribute(css);
    // Converted content is already HTML and must not go through the picture tag conversion, which
    // expects message text.
    fields["CONTENT"] = converted ? content : PicTagsToHtml(content, m_pictures);
    // Marking comes after the conversion, so that the inserted spans are not themselves treated as
    // message text.
    if (message.searchHit)
      fields["CONTENT"] = MarkSearchText(fields["CONTENT"], message.searchText);
    fields["TIMELINETITLE"] = kHidden;
    fields.AppendTo(page);
  }
  page.LeaveSection();

  if (!WriteReplacing(path, page.Render())) {
    LogError(__FILE__, __LINE__, u"fd==NULL\r\n");
    return false;
  }
  return true;
}
