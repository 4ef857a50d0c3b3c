// The drawing editor's picture and results: loading and animating the picture, fitting it,
// saving and sending what was drawn, and the GIF worker.

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryFile>

#include "Dialog.h"
#include "FileCook.h"
#include "GraffitiEdit.h"
#include "GraffitiGeometry.h"
#include "GraffitiRendering.h"
#include "Log.h"
#include "MessageViewMessages.h"
#include "PictureFileDialogs.h"
#include "SessionPaths.h"
#include "ShowMsgBox.h"
#include "SignInValues.h"

namespace {

// Turns a picture file into frames in memory and turns those frames plus the strokes into a new
// file. Loading fills m_frames and m_frameDelays in step, placing fits the first frame into the
// canvas, and the timer advances m_nCurFrame. For output, ComputeSaveRect must set m_rcSave before
// RenderFrame or StartGifThread uses it. Still results are written at once. An animated GIF is
// finished later, when the worker's last message reaches OnGifFinished, which also sends the file
// if m_bSendAfterGif was set.
const QString kOpenFilter = QStringLiteral("所有支持的图像文件 (*.png *.jpg *.bmp *.gif)");
const QString kDiskFull = QStringLiteral("磁盘空间不足，保存失败！");
const QString kResultFailed = QStringLiteral("涂鸦图片生成失败！");

// The save dialog's filter: the picture's own kind first.
QString SaveFilter(bool animated) {
  // The parentheses matter: + binds tighter than ?:, so without them the common list would be
  // joined only to the still picture's entry.
  return (animated ? QStringLiteral("(*.gif);;") : QStringLiteral("(*.bmp);;")) +
         QStringLiteral(
             "bmp文件(*.bmp);;png文件(*.png);;jpg文件(*.jpg);;gif文件(*.gif);;jpeg文件(*.jpeg)");
}

// A new empty file <user>/screenpicture/Graffiti_<seconds>_<unique>.<suffix>; empty when it
// cannot be made.
QString NewResultFile(const QString& suffix) {
  const QString user = SessionPaths::UserFolder();
  if (user.isEmpty()) return {};
  const QString folder = user + QStringLiteral("/screenpicture");
  QDir().mkpath(folder);
  QTemporaryFile file(QStringLiteral("%1/Graffiti_%2_XXXXXX.%3")
                          .arg(folder)
                          .arg(QDateTime::currentSecsSinceEpoch())
                          .arg(suffix));
  // Without this the file would be deleted when the local object goes out of scope. It stays on
  // disk, still empty, to reserve the unique name, so a caller that then fails has to remove it.
  file.setAutoRemove(false);
  if (!file.open()) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", file.fileTemplate(), file.errorString());
    return {};
  }
  return file.fileName();
}

// The window that owns an editor opened over parent: the nearest dialog around it (the
// conversation window, also while it is docked in another window), else its top-level window.
CWnd* OwnerWindow(QWidget* parent) {
  for (QWidget* widget = parent; widget; widget = widget->parentWidget())
    if (auto* dialog = dynamic_cast<CDialog*>(widget)) return dialog;
  return parent ? dynamic_cast<CWnd*>(parent->window()) : nullptr;
}

}  // namespace

// Frames, delays, index and tick count are reset together, so m_nCurFrame never points past a
// shorter new picture. The fitted frame and m_bModified are untouched; PlacePicture handles those.
bool CGraffitiEdit::LoadPicture(const QString& path) {
  KillTimer(kAnimationTimer);
  m_bAnimating = false;
  m_frames.clear();
  m_frameDelays.clear();
  m_nCurFrame = 0;
  m_nDelayTicks = 0;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(__FILE__, __LINE__, u"file open: %s %s\r\n", path, file.errorString());
    update();
    return false;
  }
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  // The format is detected from the bytes, so a picture with the wrong extension still loads.
  reader.setDecideFormatFromContent(true);
  // A format that reports no count, or an error, still gets one read attempt.
  const int count = std::max(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    QImage frame = reader.read();
    // A damaged later frame ends the loop but keeps the frames already read; only a failure on the
    // first one fails the load.
    if (frame.isNull()) break;
    // A frame's delay is known once it is read; milliseconds become hundredths.
    m_frameDelays.push_back(std::max(0, reader.nextImageDelay()) / 10);
    m_frames.push_back(frame.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
  if (m_frames.empty()) {
    LogError(__FILE__, __LINE__, u"picture read: %s %s\r\n", path, reader.errorString());
    update();
    return false;
  }
  if (m_frames.size() > 1) {
    SetTimer(kAnimationTimer, 100);
    m_bAnimating = true;
  }
  update();
  return true;
}

void CGraffitiEdit::PlacePicture() {
  m_tracker.m_rect = m_rcCanvas;
  // Without frames the tracker keeps the whole canvas as its rectangle.
  if (!m_frames.empty()) ApplyFrameChange(FitPictureFrame(m_frames.front().size(), m_rcCanvas));
  m_bFrameSelected = false;
  m_sizeFrame = m_tracker.m_rect.size();
  // Fitting does not count as an edit, so afterwards Changed() depends on the strokes alone.
  m_bModified = false;
  update();
}

void CGraffitiEdit::OpenPicture() {
  const QStringList chosen =
      PictureFileDialogs::Current().ChooseOpenFiles(this, kOpenFilter, false);
  if (chosen.isEmpty() || chosen.front().isEmpty()) return;
  if (!LoadPicture(chosen.front())) return;
  m_strSourceFile = chosen.front();
  PlacePicture();
}

void CGraffitiEdit::OnTimer(UINT_PTR id) {
  if (id == kAnimationTimer) {
    // Playback pauses while the window is hidden, and the timer id is consumed either way.
    if (m_bAnimating && isVisible() && m_frames.size() > 1) OnAnimationTick();
    return;
  }
  CExDialog::OnTimer(id);
}

void CGraffitiEdit::OnAnimationTick() {
  const int delayMs = m_frameDelays[m_nCurFrame] * 10;
  // Delays are rounded down to whole 100 ms timer ticks, with at least one. A stored 25 gives 250
  // ms and 2 ticks; a stored 4 gives 40 ms, which divides to 0 and becomes 1.
  const int ticks = std::max(1, delayMs / 100);
  if (++m_nDelayTicks < ticks) return;
  m_nDelayTicks = 0;
  m_nCurFrame = (m_nCurFrame + 1) % FrameCount();
  update(m_rcCanvas);
}

void CGraffitiEdit::ComputeSaveRect() {
  const QRect frame = m_frames.empty() ? kNoFrame : m_tracker.m_rect;
  // The :: selects the free function; the member of the same name would otherwise hide it.
  m_rcSave = ::ComputeSaveRect(frame, m_strokes.Strokes(), m_rcCanvas);
}

QImage CGraffitiEdit::RenderFrame(int index) {
  // An index out of range gives a null picture, so an editor without frames can still render its
  // strokes.
  const QImage picture = index >= 0 && index < FrameCount() ? m_frames[index] : QImage();
  return RenderDrawing(picture, m_tracker.m_rect, m_strokes.Strokes(), m_rcSave);
}

bool CGraffitiEdit::SaveAs() {
  const bool animated = m_frames.size() > 1;
  const QDateTime now = QDateTime::currentDateTime();
  const QString proposed = SignInValues::ProductDisplayName() + QStringLiteral("涂鸦") +
                           now.toString(QStringLiteral("yyyyMMddHHmmss"));
  const QString path = PictureFileDialogs::Current().ChooseSavePath(
      this, proposed, SaveFilter(animated),
      animated ? QStringLiteral("gif") : QStringLiteral("bmp"));
  if (path.isEmpty()) return false;
  if (!HasEnoughDiskSpace(path, 0)) {
    ShowMsgBox(this, kDiskFull, 0, QStringLiteral("提示"));
    return false;
  }
  if (!Changed()) {
    if (m_strSourceFile.isEmpty()) return false;
    // QFile::copy refuses to overwrite, so an existing target is removed first, but not when it is
    // the source itself, which would destroy the picture.
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(m_strSourceFile).absoluteFilePath())
      QFile::remove(path);
    if (QFile::copy(m_strSourceFile, path)) {
      m_strResultFile = path;
      return true;
    }
    LogError(__FILE__, __LINE__, u"copy picture: %s %s\r\n", m_strSourceFile, path);
    ReportFailure(kResultFailed);
    return false;
  }
  // Open text is committed first because both the save rectangle and the rendering read only the
  // stroke list.
  if (m_bTextShown) CommitText();
  ComputeSaveRect();
  // For an animated picture, any other extension writes just the frame currently shown. True from
  // the GIF branch means the export has started, not that the file is complete.
  if (animated && QFileInfo(path).suffix().compare(QStringLiteral("gif"), Qt::CaseInsensitive) == 0)
    return StartGifThread(path, false);
  if (!SaveImageByExtension(RenderFrame(m_nCurFrame), path)) {
    ReportFailure(kResultFailed);
    return false;
  }
  m_strResultFile = path;
  return true;
}

bool CGraffitiEdit::FinishAndSend() {
  if (!Changed()) return SendResult(m_strSourceFile);
  if (m_bTextShown) CommitText();
  ComputeSaveRect();
  if (m_frames.size() > 1) {
    const QString path = NewResultFile(QStringLiteral("gif"));
    // StartGifThread refuses while another export runs; the empty file just reserved is then
    // removed.
    if (path.isEmpty() || !StartGifThread(path, true)) {
      if (!path.isEmpty()) QFile::remove(path);
      ReportFailure(kResultFailed);
      return false;
    }
    return true;
  }
  const QImage result = RenderFrame(0);
  // The file name is reserved only once rendering has succeeded, so a null result leaves no empty
  // file behind.
  const QString path = result.isNull() ? QString() : NewResultFile(QStringLiteral("png"));
  if (path.isEmpty() || !result.save(path, "PNG")) {
    if (!path.isEmpty()) QFile::remove(path);
    ReportFailure(kResultFailed);
    return false;
  }
  QGuiApplication::clipboard()->setImage(result);
  return SendResult(path);
}

bool CGraffitiEdit::SendResult(const QString& path) {
  const QFileInfo file(path);
  if (path.isEmpty() || !file.exists() || file.size() <= 0) {
    ReportFailure(kResultFailed);
    return false;
  }
  m_strResultFile = path;
  CWnd* window = OwnerWindow(parentWidget());
  if (!window ||
      !::PostMessage(window->GetSafeHwnd(), kMsgDrawingSaved, 0, std::make_unique<QString>(path)))
    LogError(__FILE__, __LINE__, u"drawing saved: no window takes %s\r\n", path);
  EndDialogEx(kClosed);
  return true;
}

void CGraffitiEdit::ReportFailure(const QString& text) {
  ShowMsgBox(this, text, 0, QStringLiteral("提示"));
}

// The GIF worker -----------------------------------------------------------------------------

bool CGraffitiEdit::StartGifThread(const QString& path, bool sendAfter) {
  if (m_bBusy || m_frames.empty()) return false;
  // Assigning to a std::thread that is still joinable terminates the program, so an earlier worker
  // is joined first.
  if (m_gifThread.joinable()) m_gifThread.join();
  auto job = std::make_shared<GifExportJob>();
  job->frames = m_frames;
  job->delays = m_frameDelays;
  job->strokes = m_strokes.Copies();
  job->frame = m_tracker.m_rect;
  job->save = m_rcSave;
  job->path = path;
  m_strGifPath = path;
  m_bSendAfterGif = sendAfter;
  m_bBusy = true;
  m_progress.m_nPercent = 0;
  m_progress.m_bVisible = true;
  m_progress.Invalidate();
  update();
  m_cancelGif = std::make_shared<std::atomic<bool>>(false);
  const HWND editor = GetSafeHwnd();
  // The lambda captures the job, the window handle and the cancel flag by value and never the
  // editor itself. The shared pointers keep the job and flag alive for as long as the worker needs
  // them.
  m_gifThread = std::thread([job, editor, cancel = m_cancelGif] {
    const bool written = RunGifExport(
        *job, [editor](int percent) { ::PostMessage(editor, kMsgGifProgress, WPARAM(percent)); },
        *cancel);
    ::PostMessage(editor, kMsgGifFinished, written ? 1 : 0);
  });
  return true;
}

LRESULT CGraffitiEdit::OnGifProgress(WPARAM wParam, LPARAM) {
  m_progress.m_nPercent = std::clamp(int(wParam), 0, 100);
  m_progress.Invalidate();
  update();
  return 0;
}

void CGraffitiEdit::EndBusy() {
  // The finish message is the worker's last action, so when called from OnGifFinished this join
  // waits only briefly.
  if (m_gifThread.joinable()) m_gifThread.join();
  m_bBusy = false;
  m_progress.m_nPercent = 0;
  m_progress.m_bVisible = false;
  update();
}

LRESULT CGraffitiEdit::OnGifFinished(WPARAM wParam, LPARAM) {
  EndBusy();
  if (wParam != 1) {
    LogError(__FILE__, __LINE__, u"gif export failed: %s\r\n", m_strGifPath);
    // Only a file reserved by FinishAndSend is deleted; a path the user chose in SaveAs is left
    // alone.
    if (m_bSendAfterGif) QFile::remove(m_strGifPath);
    ReportFailure(kResultFailed);
    return 0;
  }
  m_strResultFile = m_strGifPath;
  if (m_bSendAfterGif) SendResult(m_strGifPath);
  return 0;
}
