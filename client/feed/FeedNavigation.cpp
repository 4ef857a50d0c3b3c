/*
 * Turns three routed window messages into calls of the host's functions. The constructor registers
 * one handler per message, and each takes its record out of lParam before acting. OnClick compares
 * the element id with a chain of exact names and leaves the rest to OnPictureClick, then looks at
 * the same id again for a contact. OpenDetail and the picture methods check text that came from a
 * page before the host hears of it. Opening a personal page from a click also resets the shared
 * FeedPages() state and PersonalContactId.
 */
#include "FeedNavigation.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "FeedLinks.h"
#include "FeedPageState.h"
#include "FeedValues.h"
#include "HtmlDialogEx.h"
#include "MainWindowMessages.h"

namespace {

constexpr int kReadMode = 0, kCommentMode = 1, kForwardMode = 2, kDiscussionMode = 3;

// The contact id after the prefix of an avatar or mention id; 0 without one.
std::int32_t LinkedContact(const QString& elementId) {
  // The first prefix found anywhere in the id decides, even if its number is bad: "userid_12"
  // gives 12, "userid_12_3" gives 0.
  for (const QString& prefix : {QStringLiteral("syavatar_"), QStringLiteral("userid_")}) {
    const qsizetype at = elementId.indexOf(prefix);
    if (at < 0) continue;
    bool ok = false;
    const std::int32_t id = elementId.mid(at + prefix.size()).toInt(&ok);
    return ok ? id : 0;
  }
  return 0;
}

}  // namespace

FeedNavigation::FeedNavigation(Host host, MessageRoutes& routes)
    : m_host(std::move(host)), m_routes(routes) {
  m_routes.On(kMsgFeedClickRecord.id, [this](WPARAM, LPARAM lParam) {
    if (const std::unique_ptr<FeedClick> click = kMsgFeedClickRecord.Take(lParam)) OnClick(*click);
  });
  m_routes.On(kMsgFeedPersonalPage, [this](WPARAM, LPARAM lParam) {
    const std::unique_ptr<QString> id = Msg<QString>{kMsgFeedPersonalPage}.Take(lParam);
    // Stays false when the record is missing, so a missing id and an unreadable one are both
    // dropped below.
    bool ok = false;
    const std::int32_t contactId = id ? id->toInt(&ok) : 0;
    if (ok && contactId > 0) m_host.openPersonal(contactId);
  });
  m_routes.On(kMsgFeedItem, [this](WPARAM mode, LPARAM lParam) {
    if (const std::unique_ptr<QString> key = Msg<QString>{kMsgFeedItem}.Take(lParam))
      OpenDetail(static_cast<int>(mode), *key);
  });
}

void FeedNavigation::OnClick(const FeedClick& click) {
  const QString& id = click.elementId;
  const QString& key = click.containerId;
  // A key that is not a plain number, such as "15_7", gives 0 here and stops the branches that
  // need an item. OpenDetail gets the untouched key instead.
  const std::int32_t item = key.toInt();
  if (id == u"forward") {
    OpenDetail(kForwardMode, key);
  } else if (id == u"addgood") {
    if (item > 0) m_host.like(item);
  } else if (id == u"comment") {
    OpenDetail(kCommentMode, key);
  } else if (id == u"delete2" || id == u"delete") {
    if (item > 0) m_host.askDelete(item, id == u"delete2");
  } else if (id == u"readmore") {
    OpenDetail(kReadMode, key);
  } else if (id == u"name") {
    if (item > 0) m_host.showContactCard(item);
  } else if (id == u"answer") {
    OpenDetail(kDiscussionMode, key);
  } else if (id == u"look") {
    if (item != 0) OpenDetail(kDiscussionMode, QString::number(item));
  } else if (id == u"delzan") {
    const std::int32_t likeSid = item > 0 ? m_host.ownLikeSid(item) : -1;
    if (likeSid > 0) m_host.unlike(likeSid);
  } else {
    OnPictureClick(id);
  }
  // Separate from the chain above: "syavatar_12" has already passed through OnPictureClick, which
  // ignores it because it does not start with digits. The shared state is reset before the host
  // opens the page.
  if (const std::int32_t contact = LinkedContact(id); contact > 0) {
    FeedPageState& pages = FeedPages();
    pages.personalSearch.clear();
    pages.personalShown = 0;
    PersonalContactId = contact;
    m_host.openPersonal(contact);
  }
}

void FeedNavigation::OpenDetail(int mode, const QString& key) {
  QString sid = key;
  int discussion = 0;
  if (mode == kDiscussionMode) {
    // "15_7" gives sid 15 and discussion 7, a bare "15" gives discussion 0. In the other modes
    // "15_7" is not cut, fails the number check and opens nothing.
    const qsizetype cut = key.indexOf(u'_');
    if (cut >= 0) {
      sid = key.left(cut);
      discussion = key.mid(cut + 1).toInt();
    }
  }
  bool ok = false;
  if (sid.toInt(&ok) <= 0 || !ok) return;
  m_host.openDetail(sid, mode, discussion);
}

void FeedNavigation::OnPictureClick(const QString& elementId) {
  // Anchored at the start only, so an element id from AddPictureSlot such as "12_345_0" also gives
  // author 12 and file 345.
  static const QRegularExpression kPicture(QStringLiteral("^(\\d+)_(\\d+)"));
  const QRegularExpressionMatch match = kPicture.match(elementId);
  if (!match.hasMatch()) return;
  const std::uint32_t author = match.captured(1).toUInt();
  const std::uint32_t file = match.captured(2).toUInt();
  QStringList paths;
  int index = 0;
  for (const std::uint32_t sibling : m_host.siblingFiles(file)) {
    const QString path = ReceivedPicturePath(author, sibling);
    if (!QFileInfo(path).isFile()) continue;
    // The index counts only files on disk: with siblings 5, 6, 7 and 5 missing, a click on 6 gives
    // 0.
    if (sibling == file) index = static_cast<int>(paths.size());
    paths << path;
  }
  if (!paths.isEmpty()) m_host.showPictures(paths, index);
}

void FeedNavigation::ShowPagePictures(int index, const QStringList& names) {
  if (index < 0 || names.isEmpty()) return;
  static const QRegularExpression kName(QStringLiteral("^\\d+_\\d+$"));
  QStringList paths;
  for (const QString& name : names) {
    // Only received picture names: nothing from the page leaves the picture folder.
    if (!kName.match(name).hasMatch()) continue;
    const qsizetype cut = name.indexOf(u'_');
    paths << ReceivedPicturePath(name.left(cut).toUInt(), name.mid(cut + 1).toUInt());
  }
  // An index past the end shows the last picture: 5 with three valid names becomes 2.
  if (!paths.isEmpty()) m_host.showPictures(paths, std::min(index, int(paths.size()) - 1));
}
