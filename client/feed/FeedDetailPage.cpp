/*
 * Builds the HTML page of one feed item in two steps. RenderFeedItemDetail reads the item, a
 * forward's source, the pictures, comments, likes and counts from the feed store into a
 * FeedPageRecord; RenderFeedPage then fills the template from that record and writes the page
 * file. Texts become HTML while they are read, so the later steps insert them without escaping,
 * whereas contact names and paths are escaped where they are inserted. Template sections follow
 * one order: enter, set the fields, append, leave.
 */
#include "FeedDetailPage.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <set>

using namespace Qt::StringLiterals;

#include "FeedConnection.h"
#include "FeedLinks.h"
#include "HtmlTemplate.h"
#include "Log.h"
#include "SkinFiles.h"
#include "TimeTexts.h"
#include "contactviews/trees/ListTime.h"

namespace {

// The item's content, at_id, poster and state; false when it is not stored.
struct StoredText {
  std::int32_t contactid = 0;
  // A forward's source with state 1 is shown as deleted by its author.
  std::int32_t state = 0;
  QString html;
};

// A null record means that only the text, poster and state are wanted, as for a forward's source.
// When no row matches, record and text keep what they held, so callers pass in default values.
bool ReadItem(FeedConnection& feed, std::int32_t sid, FeedPageRecord* record, StoredText& text) {
  bool found = false;
  feed.ForEach(QStringLiteral("select * from dongtai where sid=?"), {sid}, [&](const CSqlite& db) {
    found = true;
    text.contactid = db.GetInt(QStringLiteral("contactid"));
    text.state = db.GetInt(QStringLiteral("state"));
    text.html = FeedTextHtml(db.GetText(QStringLiteral("content")),
                             db.GetText(QStringLiteral("at_id")), MentionLinks::PersonalPage);
    if (record) {
      record->sid = db.GetInt(QStringLiteral("sid"));
      record->contactid = text.contactid;
      record->source_contactid = db.GetInt(QStringLiteral("source_contactid"));
      record->source_sid = db.GetInt(QStringLiteral("source_sid"));
      record->issue_time = db.GetInt(QStringLiteral("issue_time"));
    }
  });
  return found;
}

// Zero gives an empty string, so a button without likes or forwards shows no number beside its
// image.
QString Count(std::int32_t count) {
  return count == 0 ? QString() : QString::number(static_cast<std::uint32_t>(count));
}

QByteArray Utf8(const QString& text) {
  return text.toUtf8();
}

QString Image(const QString& name) {
  return HtmlFileAttribute(FeedImagePath(name));
}

// The names of the mention picker: the recently mentioned contacts, newest first, then the
// organisation's other persons, each HTML-escaped and as a script string literal, joined by
// commas (the body of a script list).
QString MentionPickerNames(const FeedPageContext& context) {
  std::vector<std::int32_t> recent;
  {
    // The inner block limits the connection object to this query: the ids are collected first and
    // the contacts are looked up after it is gone.
    FeedConnection feed;
    feed.ForEach(
        QStringLiteral("select contactid from dongtai_recentat order by update_time desc limit 10"),
        {}, [&](const CSqlite& db) { recent.push_back(db.GetIntAt(0)); });
  }
  QJsonArray names;
  std::set<std::int32_t> listed;
  for (const std::int32_t id : recent) {
    const ContactInfo contact = LookUpContact(id, false);
    // An m_nId of -1 means the contact was not found. Its id is not put into listed, so the same
    // person can still be added from context.people below.
    if (contact.m_nId == -1) continue;
    names.append(HtmlText(contact.m_strName));
    listed.insert(id);
  }
  for (const MentionCandidate& person : context.people) {
    if (!listed.contains(person.id)) names.append(HtmlText(person.name));
  }
  QString body = QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact));
  // Two names give ["A","B"], which becomes "A","B". An empty list is [] with size 2, so mid(1, 0)
  // gives an empty body.
  body = body.mid(1, body.size() - 2);  // the list's brackets belong to the page's script
  // Nothing in a name can end the script element or the line.
  body.replace(u"</"_s, u"<\\/"_s);
  // JSON allows U+2028 and U+2029 unescaped inside a string, but older script engines read them as
  // line ends, which would break the literal. The escaped form stands for the same character.
  body.replace(QChar(0x2028), u"\\u2028"_s);
  body.replace(QChar(0x2029), u"\\u2029"_s);
  return body;
}

// Call it while the item's or forward's section is entered, because PICSECTION is entered from
// there. The owner is the poster, or the source's author for a forward: the path of a received
// picture is built from owner and fileid, so the forwarder's id would point to the wrong file.
void SetPictures(HtmlTemplate& page, const FeedPageRecord& record, std::int32_t owner) {
  if (record.pictures.empty() || !page.EnterSection("PICSECTION")) return;
  page.SetField("PICSHOWTYPE", Utf8(PictureGridClass(record.pictures.size())));
  QString anchors;
  for (const FeedAttachment& picture : record.pictures) {
    // Owner 7 and file 42 give the id 7_42, the same pair that the picture's path is built from.
    const QString id =
        QStringLiteral("%1_%2").arg(static_cast<std::uint32_t>(owner)).arg(picture.fileid);
    const QString path = ReceivedPicturePath(static_cast<std::uint32_t>(owner), picture.fileid);
    const QFileInfo file(path);
    // A file that is not on disk shows img_no1.gif, an empty one img_no2.gif, and one with content
    // is shown itself. The choice is made at rendering time.
    const QString source = !file.isFile()    ? Image(QStringLiteral("img_no1.gif"))
                           : file.size() > 0 ? HtmlFileAttribute(path)
                                             : Image(QStringLiteral("img_no2.gif"));
    // Both markers are filled by one arg call, so a percent sign in the path is not taken for a
    // marker.
    anchors += QStringLiteral(
                   "<a href=\"javascript:void(0)\" onclick=\"getimgsrc(this);return "
                   "false;\" ><img src=\"%1\" id=\"%2\"/></a>")
                   .arg(source, id);
  }
  page.SetField("PICPATH", Utf8(anchors));
  page.AppendSection();
  page.LeaveSection();
}

// The user's own item gets the grey image and the disabled attribute, but still shows how often it
// was forwarded.
QString ForwardButton(const FeedPageRecord& record, bool own) {
  if (own) {
    return QStringLiteral(
               "<a href=\"javascript:void(0)\" title=\"转发\" id=\"transmit\" "
               "name=\"transmit\" disabled=\"true\"><img src=\"%1\" width=\"16\" "
               "height=\"16\" disabled=\"true\"/>%2</a>")
        .arg(Image(QStringLiteral("zf_01-hui.gif")), Count(record.forwardCount));
  }
  return QStringLiteral(
             "<a href=\"javascript:void(0)\" title=\"转发\" id=\"transmit\" "
             "name=\"transmit\"><img src=\"%1\" width=\"16\" height=\"16\" />%2</a>")
      .arg(Image(QStringLiteral("zf_01.gif")), Count(record.forwardCount));
}

// An unlike names the like's sid, not the item's, so the button of a liked item carries ownLikeSid
// as its name. The number is filled in first as %1; the image and the count then take %2 and %3
// together.
QString LikeButton(const FeedPageRecord& record) {
  if (record.liked) {
    return QStringLiteral(
               "<a href=\"javascript:void(0)\" title=\"取消赞\" onclick "
               "=\"dozan(this);return false;\" id=\"zan_hui\" name=\"%1\"><img "
               "src=\"%2\" width=\"16\" height=\"16\" />%3</a>")
        .arg(record.ownLikeSid)
        .arg(Image(QStringLiteral("z_01-hui.gif")), Count(record.likeCount));
  }
  return QStringLiteral(
             "<a href=\"javascript:void(0)\" title=\"赞\" onclick =\"dozan(this);"
             "return false;\" id=\"zan\"><img src=\"%1\" width=\"16\" height=\"16\" "
             "/>%2</a>")
      .arg(Image(QStringLiteral("z_01.gif")), Count(record.likeCount));
}

// Appends one COMMENTSECTION, so calling it in the order of record.comments keeps that order on
// the page. ownItem tells whether the user posted the item, which decides on the delete link.
void SetComment(HtmlTemplate& page, const FeedPageComment& comment, bool ownItem,
                const FeedPageContext& context) {
  const ContactInfo commenter = LookUpContact(comment.contactid, true);
  if (!page.EnterSection("COMMENTSECTION")) return;
  page.SetField("COMMENTID", Utf8(QString::number(static_cast<std::uint32_t>(comment.sid))));
  page.SetField("COMUSERID", Utf8(QString::number(static_cast<std::uint32_t>(comment.contactid))));
  page.SetField("COMUSERNAME", Utf8(HtmlText(commenter.m_strName)));
  // context.now may be unset; calling an empty std::function would throw, so 0 is passed instead.
  page.SetField("COMTIME",
                Utf8(FormatListTime(comment.comment_time, context.now ? context.now() : 0)));
  QString text = comment.content;
  // A reply gets a linked name in front of its text. The content is already HTML and goes in
  // unescaped; since all three markers are filled in one call, a %1 typed by the commenter stays
  // as it is.
  if (comment.reply_id != 0) {
    const ContactInfo answered = LookUpContact(comment.reply_id, true);
    text = QStringLiteral("回复<a href=\"%1\">@%2</a>:%3")
               .arg(FeedCommandLink(1, {{u"clickname", QString::number(comment.reply_id)}})
                        .toHtmlEscaped(),
                    HtmlText(answered.m_strName), comment.content);
  }
  page.SetField("COMCONTENT", Utf8(ReplaceEmoticons(text, context)));
  const bool ownComment = comment.contactid == context.ownId;
  if (!ownComment)
    page.SetField("REPLYTAG",
                  "<a href=\"javascript:void(0)\" id=\"rep_discuss\" "
                  "name='rep_discuss'>回复</a>");
  // The poster may delete every comment on the item, others only their own. On an item of contact
  // 7, a comment by 9 has the link for 7 and for 9, but not for 8.
  if (ownItem || ownComment) {
    page.SetField("DELCOMTAG",
                  Utf8(QStringLiteral("<a href=\"%1\">删除</a>")
                           .arg(FeedCommandLink(3, {{u"subtype", u"2"_s},
                                                    {u"msgtype", u"1"_s},
                                                    {u"commentid", QString::number(comment.sid)}})
                                    .toHtmlEscaped())));
  }
  page.AppendSection();
  page.LeaveSection();
}

// Fills the item's part of the page; the caller has entered DETAILMSGSECTION and appends it
// afterwards. The comments come last, each as a section of its own inside it.
void SetItem(HtmlTemplate& page, const FeedPageRecord& record, const QString& pagePath,
             int pageType, const FeedPageContext& context) {
  const ContactInfo poster = LookUpContact(record.contactid, true);
  const bool own = record.contactid == context.ownId;
  page.SetField("AVATARPATH", Utf8(HtmlFileAttribute(GetAvatarPath(poster, record.contactid))));
  page.SetField("USERNAME", Utf8(HtmlText(poster.m_strName)));
  page.SetField("POSTTIME", Utf8(FormatMessageTime(2, record.issue_time)));
  page.SetField("FILEPATH", Utf8(HtmlFileAttribute(pagePath)));
  const QString content = ReplaceEmoticons(record.content, context);
  // A source_contactid of 0 marks an original item. Anything else is a forward, whose own text
  // goes into CONTENT and the source's into DTCONTENT.
  if (record.source_contactid == 0) {
    if (page.EnterSection("DONGTAISECTION")) {
      page.SetField("CONTENT", Utf8(content));
      SetPictures(page, record, record.contactid);
      page.AppendSection();
      page.LeaveSection();
    }
  } else if (page.EnterSection("FORWARDSECTION")) {
    const ContactInfo author = LookUpContact(record.sourceAuthor, true);
    page.SetField("CONTENT", Utf8(content));
    // With source state 1 the notice replaces both the author's link and the source text; the
    // forwarder's own text above it stays.
    page.SetField(
        "DTCONTENT",
        Utf8(record.sourceState == 1
                 ? QStringLiteral("<div>该动态已被原作者删除。</div>")
                 : QStringLiteral("<div><a href=\"javascript:void(0)\" onclick=\"doforward();"
                                  "return false;\">%1</a></div><div>%2</div>")
                       .arg(HtmlText(author.m_strName),
                            ReplaceEmoticons(record.sourceContent, context))));
    SetPictures(page, record, record.sourceAuthor);
    page.AppendSection();
    page.LeaveSection();
  }
  page.SetField("ZFMSG", Utf8(ForwardButton(record, own)));
  page.SetField("ZANMSG", Utf8(LikeButton(record)));
  page.SetField("COMMENTCOUNT", Utf8(Count(record.commentCount)));
  const QByteArray sid = Utf8(QString::number(static_cast<std::uint32_t>(record.sid)));
  // DTID is set inside the delete section and again below for the surrounding section, as each has
  // its own field.
  if (own && page.EnterSection("DELSECTION")) {
    page.SetField("DTID", sid);
    page.AppendSection();
    page.LeaveSection();
  }
  page.SetField("USERID", Utf8(QString::number(record.contactid)));
  page.SetField("DTID", sid);
  page.SetField("REPLYID", Utf8(QString::number(context.ownId)));
  page.SetField("FORWARDID",
                Utf8(QString::number(static_cast<std::uint32_t>(record.source_contactid))));
  page.SetField("SOURCEDTID", Utf8(QString::number(static_cast<std::uint32_t>(record.source_sid))));
  // Page types 1 to 3 are passed on as they are and all others become 0: 3 gives "3", 4 gives "0".
  page.SetField("MANAGEID", pageType >= 1 && pageType <= 3 ? Utf8(QString::number(pageType)) : "0");
  for (const FeedPageComment& comment : record.comments)
    SetComment(page, comment, own, context);
}

}  // namespace

QString FeedDetailTemplatePath() {
  return FeedTemplateFolder() + QStringLiteral("/tsq.html");
}

// Expects a fresh record: pictures and comments are appended, and liked, ownLikeSid and the source
// fields are set only when a matching row is found. If the item is not stored, content becomes
// empty and the other item fields keep their defaults.
void RenderFeedItemDetail(std::int32_t sid, std::int32_t ownId, FeedPageRecord& record) {
  FeedConnection feed;
  StoredText item;
  ReadItem(feed, sid, &record, item);
  record.content = item.html;
  if (record.source_sid != 0) {
    StoredText source;
    if (ReadItem(feed, record.source_sid, nullptr, source)) {
      record.sourceAuthor = source.contactid;
      record.sourceState = source.state;
      record.sourceContent = source.html;
    }
  }
  // A forward shows its source's pictures: for item 900 with source_sid 500 the rows of 500 are
  // read, for an original item 900 its own.
  feed.ForEach(QStringLiteral("select * from dongtai_attach where sid=?"),
               {record.source_sid != 0 ? record.source_sid : sid}, [&](const CSqlite& db) {
                 FeedAttachment picture;
                 picture.id = db.GetInt(QStringLiteral("id"));
                 picture.sid = db.GetInt(QStringLiteral("sid"));
                 // Read as 64 bits and then narrowed to unsigned, so ids above 2147483647 keep
                 // their value.
                 picture.fileid = static_cast<std::uint32_t>(db.GetInt64(QStringLiteral("fileid")));
                 picture.filesize = db.GetInt(QStringLiteral("filesize"));
                 picture.pic_length = db.GetInt(QStringLiteral("pic_length"));
                 picture.pic_width = db.GetInt(QStringLiteral("pic_width"));
                 record.pictures.push_back(picture);
               });
  // Only live rows with a real sid are listed. An own comment still waiting for its answer has sid
  // -1 and stays off the page until the answer has given it one.
  feed.ForEach(
      QStringLiteral("select * from dongtai_comment where dongtai_sid=? and state=0 and sid>=0 "
                     "order by sid DESC"),
      {sid}, [&](const CSqlite& db) {
        // Likes share the table with comments. Any type but 0 is taken as a like here: it can set
        // liked, but never enters the comment list.
        if (db.GetInt(QStringLiteral("type")) != 0) {
          if (db.GetInt(QStringLiteral("contactid")) == ownId) record.liked = true;
          return;
        }
        FeedPageComment comment;
        comment.sid = db.GetInt(QStringLiteral("sid"));
        comment.dongtai_sid = db.GetInt(QStringLiteral("dongtai_sid"));
        comment.contactid = db.GetInt(QStringLiteral("contactid"));
        comment.reply_id = db.GetInt(QStringLiteral("reply_id"));
        comment.reply_comment_id = db.GetInt(QStringLiteral("reply_comment_id"));
        comment.comment_time = db.GetInt(QStringLiteral("comment_time"));
        comment.content =
            FeedTextHtml(db.GetText(QStringLiteral("content")), db.GetText(QStringLiteral("at_id")),
                         MentionLinks::PersonalPage);
        record.comments.push_back(std::move(comment));
      });
  // Taken from the list just read, so the number shown matches the comments on the page.
  record.commentCount = static_cast<std::int32_t>(record.comments.size());
  // Counts live forwards that name this item as their source. For a forward this is its own count,
  // not that of the item it forwards.
  if (const auto forwards = feed.First(
          QStringLiteral("select count(id) from dongtai where source_sid=? and state=0"), {sid}))
    record.forwardCount = static_cast<std::int32_t>(*forwards);
  record.likeCount = 0;
  // State is not filtered in the query, because the user's like row supplies ownLikeSid in any
  // state while only state 0 counts. With rows (sid 51, state 0, contact 7) and (sid -1, state 1,
  // contact 9), likeCount is 1, and for user 9 ownLikeSid is -1.
  feed.ForEach(QStringLiteral("select sid,state,contactid from dongtai_comment where type=1 and "
                              "dongtai_sid=?"),
               {sid}, [&](const CSqlite& db) {
                 if (db.GetIntAt(1) == 0) ++record.likeCount;
                 if (db.GetIntAt(2) == ownId) record.ownLikeSid = db.GetIntAt(0);
               });
}

bool RenderFeedPage(const FeedPageRecord& record, const QString& pagePath, int pageType,
                    bool barePage, const FeedPageContext& context) {
  const QString templatePath = FeedDetailTemplatePath();
  HtmlTemplate page;
  if (page.Load(templatePath) != 0) {
    LogError(__FILE__, __LINE__, u"模板载入错误！\r\n%s\r\n", templatePath);
    return false;
  }
  // These fields are set through SetFieldAll, outside the item's section, so a bare page gets them
  // too.
  HtmlTemplate::SetFieldAll(&page, "USERDATA", Utf8(MentionPickerNames(context)));
  const QByteArray folder = Utf8(HtmlFileAttribute(FeedTemplateFolder()));
  HtmlTemplate::SetFieldAll(&page, "IMAGEPATH", folder);
  HtmlTemplate::SetFieldAll(&page, "JSPATH", folder);
  HtmlTemplate::SetFieldAll(&page, "FILEPATH", Utf8(HtmlFileAttribute(pagePath)));
  page.SetField("SCROLLTYPE", Utf8(GetWebScrollbarCss(ChosenSkinName())));
  // For a bare page the section is not entered, and the record is not used at all.
  if (!barePage && page.EnterSection("DETAILMSGSECTION")) {
    SetItem(page, record, pagePath, pageType, context);
    page.AppendSection();
    page.LeaveSection();
  }
  // QSaveFile does not create missing folders, so the page's folder has to exist before the file
  // is opened.
  if (!QDir().mkpath(QFileInfo(pagePath).absolutePath())) {
    LogError(__FILE__, __LINE__, u"fd==NULL\r\n");
    return false;
  }
  // QSaveFile writes to a temporary file and puts it in place only on commit. If a step fails, an
  // earlier page at this path stays whole, and a reader never meets a half-written one.
  QSaveFile file(pagePath);
  if (!file.open(QIODevice::WriteOnly) || file.write(page.Render()) < 0 || !file.commit()) {
    LogError(__FILE__, __LINE__, u"fd==NULL\r\n");
    return false;
  }
  return true;
}
