/*
 * Runs one capture: the snapshot is taken first, then moved into the modal dialog, which works on
 * that frozen picture.
 */
#include "CaptureWindowForChat.h"

#include "CatchScreenDlg.h"
#include "Log.h"
#include "ShowMsgBox.h"

CaptureWindowForChat::CaptureWindowForChat() {
  CaptureWindowCalls::Register(this);
}

CaptureWindowForChat::~CaptureWindowForChat() {
  if (&CaptureWindowCalls::Current() == this) CaptureWindowCalls::Register(nullptr);
}

QImage CaptureWindowForChat::RunCapture(QWidget* parent) {
  QString failure;
  std::optional<ScreenSnapshot> snapshot = TakeDesktopSnapshot(failure);
  if (!snapshot) {
    LogError(__FILE__, __LINE__, u"截图失败: %s\r\n", failure);
    ShowMsgBox(parent, QStringLiteral("无法截图：") + failure, 0, QStringLiteral("提示"));
    return {};
  }
  CCatchScreenDlg capture(parent, std::move(*snapshot));
  // Saving to a file also ends with IDOK, so the clipboard flag decides whether a picture is
  // returned.
  if (capture.DoModal() != IDOK || !capture.m_bResultOnClipboard) return {};
  return capture.Result();
}
