/*
 * Renders a message's HTML in a text browser that never navigates by itself: clicks on links go to
 * OpenWebUrl, and requests for resources are answered here instead of being fetched. The style
 * sheet and signal connections are set up once in the constructor, and ShowMessage then only
 * replaces the page.
 */
#include "SystemMessageView.h"

#include <QContextMenuEvent>
#include <QImage>

#include "BCMenu.h"
#include "Colorref.h"
#include "RoleColours.h"
#include "ShellHelpers.h"

namespace {

constexpr UINT kCmdCopy = 1;
constexpr UINT kCmdSelectAll = 2;

}  // namespace

SystemMessageView::SystemMessageView(QWidget* parent) : QTextBrowser(parent) {
  // With both switches off a click merely emits anchorClicked, so the page stays in place and the
  // handler below decides what opens.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  // A default style sheet applies only to HTML set after it, so it has to be in place before
  // ShowMessage runs.
  document()->setDefaultStyleSheet(
      QStringLiteral("p{margin:0px;padding:0px;} body{font-size:12px; font-family:Arial;} "
                     "a{color:%1;}")
          .arg(ColorFromRef(LinkColour()).name()));
  // The address shows under the pointer before the link is clicked.
  connect(this, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
          [this](const QUrl& url) { setToolTip(url.isEmpty() ? QString() : url.toString()); });
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    OpenWebUrl(url.toString());
  });
}

void SystemMessageView::ShowMessage(const QString& body) {
  setHtml(body);
}

QVariant SystemMessageView::loadResource(int type, const QUrl&) {
  if (type != QTextDocument::ImageResource) return {};
  // A picture of one clear pixel: the view would draw its broken-image mark for no picture.
  QImage blank(1, 1, QImage::Format_ARGB32);
  // A new QImage has uninitialised pixels, so without the fill the dot could show a random colour.
  blank.fill(Qt::transparent);
  return blank;
}

void SystemMessageView::contextMenuEvent(QContextMenuEvent* event) {
  BCMenu menu(this);
  menu.AppendODMenu(QStringLiteral("复制(&C)"), textCursor().hasSelection() ? 0 : MF_GRAYED,
                    kCmdCopy);
  menu.AppendODMenu(QStringLiteral("全选(&A)"), 0, kCmdSelectAll);
  switch (TrackSkinPopupMenu(event->globalPos().x(), event->globalPos().y(), this, &menu)) {
    case kCmdCopy:
      copy();
      break;
    case kCmdSelectAll:
      selectAll();
      break;
    default:
      break;
  }
  event->accept();
}
