/*
 * Turns view records of feed items and notices into HTML text for the list pages. An item is put
 * together from its head, text, picture grid, forwarded source and button row, a notice from its
 * icon, texts and links. Building has side effects: a picture whose file is missing registers a
 * waiting slot in FeedPages() and may ask for a download, so build a fragment only when it will go
 * into a page. Names are escaped here, while item contents and notice texts must arrive as HTML
 * and are not escaped again.
 */
#include "FeedFragments.h"

#include <QFileInfo>

#include "FeedLinks.h"
#include "FeedPageState.h"
#include "FeedStore.h"
#include "FeedTimeText.h"
#include "contactviews/trees/ListTime.h"

namespace {

// Zero gives empty text, so the button shows its icon without a number; 7 gives "7".
QString Count(std::int32_t count) {
  return count == 0 ? QString() : QString::number(static_cast<std::uint32_t>(count));
}

QString Image(const QString& name) {
  return HtmlFileAttribute(FeedImagePath(name));
}

// Both places are filled by one arg call. An encoded character in the source URL, such as %20,
// would be taken for a place marker by a second call.
QString PictureAnchor(const QString& source, const QString& id) {
  return QStringLiteral(
             "<a href=\"#\" onclick=\"donothing();return false\"><img src=\"%1\"/ "
             "ID=\"%2\"></a>")
      .arg(source, id);
}

// The button row and, for the user's own item, the delete block.
QString ButtonRow(const FeedListState& entry, FeedListKind kind, const FeedPageContext& context) {
  const bool own = entry.contactid == context.ownId;
  bool liked = false;
  HasOwnLike(liked, entry.sid, context.ownId);
  QString forward;
  // Another person's item gets a forward anchor with an ID for the click; the user's own item gets
  // the grey icon and no ID.
  if (!own) {
    forward = QStringLiteral(
                  "<a href=\"\" onclick=\"donothing();return false\" ID=\"forward\" "
                  "title=\"转发\"  > <img src=\"%1\" width=\"16\" height=\"16\" "
                  "ID=\"forward\" />%2</a>")
                  .arg(Image(QStringLiteral("zf_01.gif")), Count(entry.forwardCount));
  } else {
    forward = QStringLiteral(
                  "<a  onclick=\"donothing();return false\"  title=\"转发\"%1 > "
                  "<img src=\"%2\" width=\"16\" height=\"16\"  disabled='true'/>%3</a>")
                  .arg(liked ? QString() : QStringLiteral(" disabled='true'"),
                       Image(QStringLiteral("zf_01-hui.gif")), Count(entry.forwardCount));
  }
  QString like;
  // The ID names the change the click asks for, so it is the opposite of the present state:
  // "delzan" takes a like back, "addgood" gives one. Anchor and image share the ID, because the
  // click can land on either.
  if (liked) {
    like = QStringLiteral(
               "<a href=\"\" onclick=\"donothing();return false\"  title=\"取消赞\"  "
               "ID=\"delzan\" > <img src=\"%1\" width=\"16\" height=\"16\" "
               "ID=\"delzan\" />%2</a>")
               .arg(Image(QStringLiteral("z_01-hui.gif")), Count(entry.likeCount));
  } else {
    like = QStringLiteral(
               "<a href=\"\" onclick=\"donothing();return false\" ID=\"addgood\" "
               "title=\"赞\"    > <img src=\"%1\" width=\"16\" height=\"16\" "
               "ID=\"addgood\" />%2</a>")
               .arg(Image(QStringLiteral("z_01.gif")), Count(entry.likeCount));
  }
  const QString comment = QStringLiteral(
                              "<a href=\"\" onclick=\"donothing();return false\" ID=\"comment\" "
                              "title=\"评论\"  > <img src=\"%1\" width=\"16\" height=\"16\" "
                              "ID=\"comment\" />%2</a>")
                              .arg(Image(QStringLiteral("pl_01.gif")), Count(entry.commentCount));
  QString row = QStringLiteral("<div>") + forward + QStringLiteral("\t\t") + like +
                QStringLiteral("\t\t") + comment + QStringLiteral("</div>");
  if (own) {
    // The two kinds of page use different ids, so a delete click also tells which kind of list it
    // came from.
    const QString id =
        kind == FeedListKind::Home ? QStringLiteral("delete") : QStringLiteral("delete2");
    row += QStringLiteral(
               "<div class=\"del\"><a href=\"\" onclick=\"donothing();return false\" "
               "title=\"删除\" ID=\"%1\" > <img src=\"%2\" width=\"16\" height=\"16\" "
               "ID=\"%1\" /></a></div>")
               .arg(id, Image(QStringLiteral("sc_01.gif")));
  }
  return row;
}

}  // namespace

QString RenderFeedPictures(const FeedListPicture& picture, const FeedPageContext& context) {
  // The file name doubles as the element id and as the key of the download: ".../recvpic/1001_77"
  // gives "1001_77", hence owner 1001 and file 77.
  const QString name = QFileInfo(picture.localPath).fileName();
  const QFileInfo file(picture.localPath);
  if (file.isFile()) {
    // An existing file of zero bytes gets its own placeholder and no download is asked for.
    const QString source = file.size() > 0 ? HtmlFileAttribute(picture.localPath)
                                           : Image(QStringLiteral("img_no2.gif"));
    return PictureAnchor(source, name);
  }
  const qsizetype separator = name.indexOf(u'_');
  bool ownerOk = false, fileOk = false;
  const std::uint32_t owner = name.left(separator).toUInt(&ownerOk);
  const std::uint32_t fileId = name.mid(separator + 1).toUInt(&fileOk);
  // A name without "_", with nothing before it, or with a part that is no 32-bit number asks for
  // no download. The callback is optional, and calling an empty std::function would throw. The
  // placeholder below is returned in every case.
  if (separator > 0 && ownerOk && fileOk && context.queueDownload)
    context.queueDownload(owner, fileId);
  // The element takes the slot's id instead of the bare file name, which ties this place in the
  // page to the awaited file.
  return PictureAnchor(Image(QStringLiteral("img_no1.gif")), FeedPages().AddPictureSlot(name));
}

QString RenderPictureGrid(const std::vector<FeedListPicture>& pictures,
                          const FeedPageContext& context) {
  // Without this an item without pictures would get an empty div, since PictureGridClass also has
  // a class for zero.
  if (pictures.empty()) return {};
  QString text = QStringLiteral("<div class=\"%1\">\r\n").arg(PictureGridClass(pictures.size()));
  for (const FeedListPicture& picture : pictures)
    text += RenderFeedPictures(picture, context);
  return text + QStringLiteral("</div>\r\n");
}

QString RenderFeedItem(const FeedListState& entry, const FeedListState& source, FeedListKind kind,
                       const FeedPageContext& context) {
  // The clock is optional too; without it the times are formatted against 0.
  const std::int64_t now = context.now ? context.now() : 0;
  // Ids are written unsigned here and below, so a sid of -1 becomes "4294967295". Code that reads
  // an id back from the page has to convert it the same way.
  QString text = QStringLiteral(
                     "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" "
                     "class=\"biankuan\" ID=\"%1\">\r\n<tr>\r\n<td>\r\n")
                     .arg(static_cast<std::uint32_t>(entry.sid));
  // The home head closes its table row and opens a new one for the text, while the personal page
  // keeps date and text in one cell. Both branches must leave a cell open, because the text and
  // grid follow in it and are closed together afterwards.
  if (kind == FeedListKind::Home) {
    text += QStringLiteral(
                "<div class=\"tit\">\r\n<img src=\"%1\" width=\"36\" height=\"36\" "
                "id=\"syavatar_%2\"/><p><a href=\"\" onclick=\"donothing();return "
                "false\"  id=\"userid_%2\">%3</a><span>%4</span></p>\r\n</div>\r\n"
                "</td>\r\n</tr>\r\n<tr>\r\n<td>\r\n")
                .arg(HtmlFileAttribute(entry.avatarPath))
                .arg(static_cast<std::uint32_t>(entry.contactid))
                .arg(HtmlText(entry.displayName), FormatFeedTime(entry.issue_time, now));
  } else {
    text += QStringLiteral("<div class=\"tit_date\">%1</div>\r\n")
                .arg(FormatFeedTime(entry.issue_time, now));
  }
  // The content already holds tags for mentions, emoticons and the cut link; escaping it here
  // would show them as text.
  text += QStringLiteral("<div class=\"neirong\">%1</div>\r\n").arg(entry.content);
  text += RenderPictureGrid(entry.pictures, context);
  text += QStringLiteral("</td>\r\n</tr>\r\n");
  // The flag of the item decides whether the source block appears, and the sid of the source
  // decides what it says. A forward with source.sid 0 still gets the block, with the line that the
  // original was deleted.
  if (entry.forward) {
    text += QStringLiteral(
                "<tr>\r\n<td style=\" background:url(%1) no-repeat top left; "
                "height:5px;\"></td>\r\n</tr>\r\n<tr>\r\n<td style=\"background:"
                "#f5f5f5;\">\r\n<div class=\"neirong\">\r\n")
                .arg(Image(QStringLiteral("zhuanfa.gif")));
    if (source.sid != 0) {
      // Name and content go in through one arg call, so a "%3" typed in a name stays text and is
      // not replaced by the content.
      text += QStringLiteral(
                  "<p><a href=\"\" onclick=\"donothing();return false\"  "
                  "ID=\"userid_%1\">%2</a></p>\r\n<p>%3</p>\r\n")
                  .arg(static_cast<std::uint32_t>(source.contactid))
                  .arg(HtmlText(source.displayName), source.content);
    } else {
      text += QStringLiteral("<p>该动态已被原作者删除</p>\r\n");
    }
    // An empty source record has no pictures, so the grid adds nothing below the deleted line.
    text += QStringLiteral("</div>\r\n") + RenderPictureGrid(source.pictures, context) +
            QStringLiteral("</td>\r\n</tr>\r\n");
  }
  text += QStringLiteral("<tr>\r\n<td>\r\n<div class=\"pinlun pinlun_no\">") +
          ButtonRow(entry, kind, context) +
          QStringLiteral("</div>\r\n</td>\r\n</tr>\r\n</table>\r\n");
  return text;
}

QString RenderFriendFeedHeader(std::int32_t contactId) {
  // The head is built even when the lookup finds nobody, because the table's ID comes from the
  // parameter and not from the record.
  const ContactInfo contact = LookUpContact(contactId, true);
  const QString id = QString::number(static_cast<std::uint32_t>(contactId));
  // The page that takes this head has to define setcontent, setcontent2 and getcontent, which the
  // search box calls.
  return QStringLiteral(
             "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" "
             "class=\"biankuan\" ID=\"%1\">\r\n<tr>\r\n<td>\r\n<div class=\"tit2\">"
             "\r\n<div class=\"tit2_img\"><img src=\"%2\" width=\"36\" height=\"36\" "
             "/></div><p><a href=\"\"  ID=\"name\" onclick=\"donothing();return "
             "false\">%3</a><span>%4</span><input name=\"好友\" type=\"button\"  "
             "id=\"好友\" value=\"好友\" style=\"display:none\"/> </p>\r\n</div>\r\n"
             "</td>\r\n</tr>\r\n<tr>\r\n<td>\r\n<div class=\"pinlun tex_03\">\r\n"
             "<div class=\"tex_01\"><input id=\"discuss\" name=\"discuss\" "
             "type=\"text\" value=\"查找动态...\" onblur=\"setcontent2()\"/><a  "
             "class=\"qingchu\" onclick=\"setcontent()\"></a><a  class=\"huiche\" "
             "onclick=\"getcontent()\"></a></div></div>\r\n</td>\r\n</tr>\r\n"
             "</table>\r\n")
      .arg(id, HtmlFileAttribute(GetAvatarPath(contact, contactId)), HtmlText(contact.m_strName),
           HtmlText(contact.m_strDescription));
}

QString RenderFeedMessageItem(const FeedNotice& notice, int index, const FeedPageContext& context) {
  // Indexed by the notice type, so the order is fixed and the range check below must grow with the
  // table.
  static const char16_t* const kTexts[] = {u"提到了我",     u"评论了我的动态", u"提到了我",
                                           u"赞了我的动态", u"转发了我的动态", u"回复我的评论"};
  // An unknown type, such as 9 or -1, is shown as type 0 rather than read past the table.
  const int type = notice.type >= 0 && notice.type <= 5 ? notice.type : 0;
  const ContactInfo sender = LookUpContact(notice.fromid, false);
  // Holds a plain path, because HtmlFileAttribute encodes it further down; Image() would already
  // return a URL and it would be encoded twice.
  QString icon;
  if (type == 0 || type == 2) {
    icon = FeedImagePath(QStringLiteral("mention.jpg"));
  } else if (type == 3) {
    icon = FeedImagePath(QStringLiteral("good.jpg"));
  } else if (type == 4) {
    icon = FeedImagePath(QStringLiteral("forwarding.jpg"));
  } else {
    icon = GetAvatarPath(sender, notice.fromid);
  }
  QString noticeText = QString::fromUtf16(kTexts[type]);
  // A blank summary leaves the bare phrase without a dangling colon. The trimmed text serves only
  // for the test; the summary is added as it came.
  if (!notice.summary.trimmed().isEmpty()) noticeText += u'：' + notice.summary;
  noticeText = ReplaceEmoticons(noticeText, context);
  // Only these two types show the comment in extra and offer the reply link; the others get the
  // look link alone.
  const bool answered = type == 1 || type == 5;
  const std::int64_t now = context.now ? context.now() : 0;
  // SID_VALUE joins both sids for the click: item 12 with comment 34 gives "12_34".
  QString text = QStringLiteral(
                     "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" class=\"biankuan\" "
                     "ID=\"releate_%1\" SID_VALUE=\"%2_%3\">\r\n<tr>\r\n<td>\r\n<div "
                     "class=\"tit\">\r\n")
                     .arg(index)
                     .arg(static_cast<std::uint32_t>(notice.dongtai_sid))
                     .arg(static_cast<std::uint32_t>(notice.comment_sid));
  text += QStringLiteral(
              "<img src=\"%1\" width=\"36\" height=\"36\" /><p><a href=\"\" "
              "onclick=\"donothing();return false\" ID=\"userid_%2\">%3</a><span>%4"
              "</span></p>\r\n")
              .arg(HtmlFileAttribute(icon))
              .arg(static_cast<std::uint32_t>(notice.fromid))
              .arg(HtmlText(sender.m_strName), FormatListTime(notice.update_time, now));
  text += QStringLiteral(
      "</div>\r\n</td>\r\n</tr>\r\n<tr>\r\n<td>\r\n<div name=\"discuss_exp\">"
      "\r\n");
  if (answered)
    text += QStringLiteral("<div class=\"neirong\">%1</div>\r\n")
                .arg(ReplaceEmoticons(notice.extra, context));
  text += QStringLiteral("<div class=\"tongzhi\">%1</div>\r\n").arg(noticeText);
  text += answered ? QStringLiteral(
                         "<div class=\"schf\" target=\"_self\"><a href=\"\" "
                         "name='rep_discuss' ID=\"answer\" onclick=\"donothing();"
                         "return false\">回复</a><a href=\"\" ID=\"look\" "
                         "onclick=\"donothing();return false\">查看</a></div>\r\n")
                   : QStringLiteral(
                         "<div class=\"schf\" target=\"_self\"><a href=\"\" "
                         "ID=\"look\" onclick=\"donothing();return false\">查看</a>"
                         "</div>\r\n");
  return text + QStringLiteral("</div>\r\n</td>\r\n</tr>\r\n</table>\r\n");
}
