#include "ChatPictures.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QWidget>

#include "BCMenu.h"
#include "CaptureWindowCalls.h"
#include "ChatClock.h"
#include "ChatConversation.h"
#include "ChatInputBox.h"
#include "ChatMenus.h"
#include "ChatPromptDialogs.h"
#include "Log.h"
#include "SessionPaths.h"
#include "UserSetup.h"

namespace {

constexpr qint64 kMaxPictureBytes = 5'242'880;
constexpr qint64 kLeastFreeBytes = 50;
constexpr int kDeferredCaptureMs = 50;

// One capture at a time in the whole program: the deferred captures of every window wait for
// it.
bool g_captureRunning = false;

QString PictureFilter(bool wechatVisitor) {
  if (wechatVisitor) return QStringLiteral("图片文件 (*.jpg)");
  return QStringLiteral(
      "图片文件 (*.jpeg *.png *.jpg *.gif *.bmp *.ico);;jpeg文件(*.jpeg);;jpg文件(*.jpg);;"
      "png文件(*.png);;gif文件(*.gif);;bmp文件(*.bmp);;ico文件(*.ico)");
}

// Saves a captured picture as PNG in the user's screenpicture folder under a name no other
// picture has; the path, or nothing when it could not be written.
QString SaveScreenShot(const QImage& picture) {
  if (SessionPaths::UserFolder().isEmpty()) return {};
  const QString folder = SessionPaths::UserFolder() + QStringLiteral("/screenpicture");
  QDir().mkpath(folder);
  QTemporaryFile file(QStringLiteral("%1/Screen_%2_XXXXXX.png").arg(folder).arg(ChatClock::Now()));
  file.setAutoRemove(false);
  if (!file.open() || !picture.save(&file, "PNG")) {
    if (file.isOpen()) file.remove();
    return {};
  }
  return file.fileName();
}

}  // namespace

ChatPictures::ChatPictures(QWidget& window, const ChatConversation& chat, ChatInputBox& input,
                           WindowCalls calls)
    : m_window(window), m_chat(chat), m_input(input), m_calls(std::move(calls)) {
  for (QTimer* timer : {&m_fromMenu, &m_afterHiding}) {
    timer->setSingleShot(true);
    timer->setInterval(kDeferredCaptureMs);
  }
  QObject::connect(&m_fromMenu, &QTimer::timeout, [this] { StartDeferredCapture(false); });
  QObject::connect(&m_afterHiding, &QTimer::timeout, [this] { StartDeferredCapture(true); });
}

void ChatPictures::InsertPictureFromFile() {
  const bool wechat = m_chat.Kind() == ChatKind::Visitor && m_chat.VisitorType() == 1;
  const QString path =
      QFileDialog::getOpenFileName(&m_window, QString(), QString(), PictureFilter(wechat));
  if (!path.isEmpty()) InsertPictureFile(path);
}

bool ChatPictures::InsertPictureFile(const QString& path) {
  const QFileInfo file(path);
  ChatPromptDialogs prompts(&m_window);
  if (!file.exists()) {
    prompts.Tell(QStringLiteral("图片已不存在！"), QStringLiteral("提示"));
    return false;
  }
  if (file.size() == 0) {
    prompts.Tell(QStringLiteral("不能为空图片！"), QStringLiteral("提示"));
    return false;
  }
  if (file.size() > kMaxPictureBytes) {
    const bool visitorLimit = m_chat.Kind() == ChatKind::Visitor &&
                              (m_chat.VisitorType() == 1 || m_chat.VisitorType() == 2);
    m_calls.tip(visitorLimit ? QStringLiteral("图片大小超过5M，不支持发送。")
                             : QStringLiteral("图片大小超过5M，请采用传送文件的方式发送。"));
    return false;
  }
  m_input.InsertPicture(path, InputItem::kPicture);
  return true;
}

void ChatPictures::StartScreenCapture(int mode) {
  if (mode == 0) {
    const QRect button = m_calls.captureButton();
    if (!button.isEmpty() &&
        ChatMenus::InMenuZone(button, m_window.mapFromGlobal(QCursor::pos()).x(),
                              ChatMenus::kCaptureMenuZone)) {
      ShowCaptureMenu(button);
      return;
    }
  }
  if (g_captureRunning) return;
  if (mode != 2 && UserSetup::Instance().nHideKey == 1) {
    // The window (or the container it is docked in) leaves the screen first; the capture
    // follows once it is gone.
    m_window.window()->showMinimized();
    m_afterHiding.start();
    return;
  }
  const QPointer<QWidget> alive(&m_window);
  g_captureRunning = true;
  const QImage picture = CaptureWindowCalls::Current().RunCapture(&m_window);
  g_captureRunning = false;
  // The window, and this part with it, may have been closed while the capture window ran.
  if (!alive) return;
  if (!picture.isNull()) InsertCapturedPicture(picture);
  if (mode == 2) m_calls.showAndActivate();
  m_calls.focusInput();
}

void ChatPictures::CaptureSoon() {
  m_fromMenu.start();
}

bool ChatPictures::CaptureRunning() {
  return g_captureRunning;
}

void ChatPictures::StartDeferredCapture(bool afterHiding) {
  if (!g_captureRunning) {
    StartScreenCapture(afterHiding ? 2 : 1);
  } else if (afterHiding) {
    // Another window's capture runs: this one does not stay hidden waiting for nothing.
    m_calls.showAndActivate();
  }
}

void ChatPictures::ShowCaptureMenu(const QRect& button) {
  const UserSetup& setup = UserSetup::Instance();
  const std::unique_ptr<BCMenu> menu = BuildSkinMenu(ChatMenus::CaptureMenu(
      {setup.useKey == 1, setup.isMapDef != 0, setup.mapKey, setup.nHideKey == 1}));
  const QPoint at = m_window.mapToGlobal(QPoint(button.left(), button.bottom() + 1 + 2));
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), &m_window, menu.get());
}

void ChatPictures::InsertCapturedPicture(const QImage& picture) {
  const QString path = SaveScreenShot(picture);
  if (!path.isEmpty()) {
    m_input.InsertPicture(path, InputItem::kScreenShot);
    return;
  }
  const QStorageInfo storage(SessionPaths::UserFolder());
  if (!storage.isValid() || storage.bytesAvailable() <= kLeastFreeBytes)
    m_calls.notice(QStringLiteral("磁盘空间不足，无法完成操作！\r\n"));
  LogError(__FILE__, __LINE__, u"截图保存失败\r\n");
}
