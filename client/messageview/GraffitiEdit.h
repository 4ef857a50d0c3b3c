#pragma once
// The modal drawing editor "涂鸦编辑器": the user draws with a pen and writes text over a
// picture of a conversation (still or animated, or over an empty drawing area), moves and
// zooms the picture, undoes and redoes, then saves the result to a file ("保存") or hands it
// to the conversation ("完成"), which inserts it into its input.
//
// The window is a fixed 487 x 388 skinned dialog. Its drawing area (m_rcCanvas) shows the
// picture in a frame that the move tool drags and sizes (CMyRectTracker) and the strokes over
// it. Results are rendered offscreen from the picture and the strokes, never read back from
// the screen. A changed animated picture is written as an animated GIF by a worker thread
// that works on a snapshot (the frames and copies of the strokes) and reports its progress
// and its end by posted messages; the editor swallows presses while it runs.
//
// "完成" posts the result's path (kMsgDrawingSaved, a heap QString) to the window that owns
// the editor: the nearest dialog around its parent (the conversation window, docked or
// not). UI thread (but the worker).

#include <QImage>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ExDialog.h"
#include "GraffitiStrokes.h"
#include "GraffitiTools.h"
#include "MyRectTracker.h"
#include "ProgressBar.h"

class CWordEdit;

class CGraffitiEdit : public CExDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum Element {
    kClose = 1,
    kTitle = 2,
    kCancel = 3,
    kDone = 4,
    kOpen = 5,
    kSave = 6,
    kZoomIn = 7,
    kZoomOut = 8,
    kUndo = 9,
    kRedo = 10,
    kLastElement = CGraffitiTools::kLastTool,
  };
  static constexpr int kWidth = 487, kHeight = 388;
  static constexpr UINT_PTR kAnimationTimer = 1;
  static constexpr int kTextLimit = 512;
  // The result of a closed editor (the owner does not read it).
  static constexpr INT_PTR kClosed = 2;
  // The GIF worker's reports to the editor: progress (wParam the percentage) and the end
  // (wParam 1 when the whole file was written).
  static constexpr UINT kMsgGifProgress = WM_USER + 2606;
  static constexpr UINT kMsgGifFinished = WM_USER + 2607;

  explicit CGraffitiEdit(QWidget* parent);
  ~CGraffitiEdit() override;

  // The picture shown when the window opens; called before it opens.
  void SetSourceFile(const QString& path);

  // "打开": another picture from the file chooser; the strokes stay.
  void OpenPicture();
  // "保存": the result to a file the user chooses, encoded by its extension (an animated
  // picture with ".gif" by the worker). Whether something was written or the export started.
  bool SaveAs();
  // "完成": the result to a file of the user's screenpicture folder (an unchanged picture
  // sends its own file), a still result also to the clipboard, the path to the owner, and
  // the editor closes. A result that cannot be made is reported and the editor stays open.
  bool FinishAndSend();
  // Reads the picture file and its frames; false (logged) when it cannot be read.
  bool LoadPicture(const QString& path);
  void ZoomIn();
  void ZoomOut();
  void Undo();
  void Redo();
  // Asks before closing while a stroke is visible; whether the editor closed.
  bool ConfirmClose();

  // The drawing area's part at m_rcSave with the picture's frame index and the strokes.
  QImage RenderFrame(int index);

  // State for the window's owner and tests.
  CExControl& ElementAt(int id) { return m_elements[id]; }
  CGraffitiTools& Tools() { return m_tools; }
  CGraffitiStrokes& Strokes() { return m_strokes; }
  CMyRectTracker& Tracker() { return m_tracker; }
  CWordEdit* TextBox() const { return m_editText; }
  const CProgressBar& Progress() const { return m_progress; }
  int FrameCount() const { return int(m_frames.size()); }
  int CurrentFrame() const { return m_nCurFrame; }
  bool Busy() const { return m_bBusy; }
  bool Changed() const { return m_bModified || !m_strokes.Empty(); }
  QString SourceFile() const { return m_strSourceFile; }
  QRect SaveRect() const { return m_rcSave; }
  // The file written last by "保存" or "完成" (empty before).
  QString ResultFile() const { return m_strResultFile; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  int OnNcHitTest(const QPoint& screenPt) override;
  void OnTimer(UINT_PTR id) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void LayoutControls();
  void ChooseTool(int id);
  // Marks the chosen tool, swatch and width buttons.
  void RefreshToolElements();
  void UpdateUndoButtons();
  void EnableElement(int id, bool enabled);

  void OnLButtonDown(const QPoint& pt);
  void OnMouseMove(const QPoint& pt);
  void OnLButtonUp(const QPoint& pt);
  void UpdateCursor();
  void AddStroke(std::unique_ptr<HStroke> stroke);

  void ApplyTextFont();
  void ShowTextBox(const QPoint& pt);
  void CommitText();
  void OnTextChange();

  // After loading: the frame fitted into the area, unchanged.
  void PlacePicture();
  void ApplyFrameChange(const struct FrameChange& change);
  void ComputeSaveRect();
  // Paints the picture's frame and the visible strokes as the window shows them.
  void PaintDrawing(QPainter* dc, int frame);
  void OnAnimationTick();
  // Starts the GIF worker on a snapshot; false when a worker still runs or there is nothing
  // to write.
  bool StartGifThread(const QString& path, bool sendAfter);
  // Posts the path to the owner and closes; false (reported) when the file is missing or
  // empty.
  bool SendResult(const QString& path);
  void ReportFailure(const QString& text);
  void EndBusy();
  LRESULT OnGifProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnGifFinished(WPARAM wParam, LPARAM lParam);

  CExControl m_elements[kLastElement + 1];  // by id; 0 unused
  CProgressBar m_progress;
  bool m_bModified = false;
  QSize m_sizeFrame;
  CMyRectTracker m_tracker;
  std::unique_ptr<HStroke> m_pCurStroke;
  CGraffitiTools m_tools;
  CGraffitiStrokes m_strokes;
  CWordEdit* m_editText = nullptr;  // child widget
  bool m_bTextShown = false;
  bool m_bFrameSelected = false;
  bool m_bBusy = false;
  QRect m_rcCanvas;
  QPoint m_ptMouse;

  std::vector<QImage> m_frames;    // the picture's frames (one for a still picture)
  std::vector<int> m_frameDelays;  // per frame, in hundredths of a second
  QString m_strSourceFile;
  bool m_bHasSource = false;
  bool m_bSendAfterGif = false;
  int m_nCurFrame = 0;
  int m_nDelayTicks = 0;
  bool m_bAnimating = false;
  QRect m_rcSave;
  QString m_strGifPath;
  QString m_strResultFile;
  std::thread m_gifThread;
  std::shared_ptr<std::atomic<bool>> m_cancelGif;
};
