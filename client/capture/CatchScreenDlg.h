#pragma once
// The screen-capture window: a full-screen, topmost window over the frozen screen. The user
// picks a rectangle (dragging one out, or clicking the window under the pointer), moves and
// sizes it by its handles, annotates it with arrows, rectangles, ellipses, text and pencil
// traces, and either finishes (the annotated rectangle goes to the clipboard and is the result)
// or saves it to a file encoded by the chosen extension. Outside the selection the screen is
// dimmed. The tool bar, pen panel and hint panel float over it and post their commands to it.
// Runs modally on the UI thread; DoModal gives IDOK (finished, or saved: m_bResultOnClipboard
// tells which) or IDCANCEL.

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "CaptureToolSettings.h"
#include "Dialog.h"
#include "HStroke.h"
#include "ScreenSnapshot.h"

class CScreenSaveDlg;
class CScreenSetDlg;
class CScreenTipDlg;
class QPlainTextEdit;

class CCatchScreenDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  CCatchScreenDlg(QWidget* parent, ScreenSnapshot snapshot);
  ~CCatchScreenDlg() override;

  // The save dialog: the chosen path for the default name, empty when cancelled.
  std::function<QString(QWidget* parent, const QString& defaultName)> m_chooseSavePath;
  // Tells the user something (the program's message box titled "提示").
  std::function<void(QWidget* parent, const QString& text)> m_tell;

  bool m_bResultOnClipboard = false;
  // The annotated selection once finished or saved.
  const QImage& Result() const { return m_result; }
  // The path saved to.
  const QString& SavedPath() const { return m_savedPath; }

  bool HasSelection() const { return m_bHasSelection; }
  QRect Selection() const { return m_selection; }
  QRect HoveredRect() const { return m_rcHovered; }
  int Tool() const { return m_nTool; }
  const std::vector<std::unique_ptr<HStroke>>& Strokes() const { return m_strokes; }
  CScreenSaveDlg* ToolBar() const { return m_pToolBar.get(); }
  CScreenSetDlg* SetPanel() const { return m_pSetPanel.get(); }
  CScreenTipDlg* TipPanel() const { return m_pTipPanel.get(); }
  QPlainTextEdit* TextBox() const { return m_editText; }
  const CaptureToolSettings& SettingsOf(int tool) const;

  // The name the save dialog proposes: the program's title, "截图" and the local time.
  static QString DefaultSaveName(const QString& title, const QDateTime& now);

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override { Exit(); }
  void OnTimer(UINT_PTR id) override;

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  LRESULT OnCaptureCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnToolSettings(WPARAM wParam, LPARAM lParam);
  LRESULT OnFloatEvent(WPARAM wParam, LPARAM lParam);

 private:
  QSize ScreenSize() const { return m_frozen.size(); }
  void LeftPress(const QPoint& pt);
  void LeftRelease(const QPoint& pt);
  void RightRelease();
  void StartStroke(const QPoint& pt);
  void ChooseTool(int tool);
  void Undo();
  void Finish();
  void SaveAs();
  void Exit();
  void ResetSelection();
  // What the stroke covers on the screen: its points' span grown by its pen and an arrow's
  // head, within the selection the strokes are drawn in. A move of the stroke being drawn
  // repaints only what it covered and covers.
  QRect StrokeArea(const HStroke& stroke) const;
  // The annotated selection: the frozen screen's pixels with the visible strokes over them.
  QImage CutResult() const;

  void OpenTextBox(const QPoint& pt);
  void GrowTextBox();
  void CommitText();

  void UpdateUndoButton();
  void PlaceToolBar();
  void ShowPanelForTool();
  // Hides (or shows again) the tool bar and panel where they lie across the selection's rows.
  void SetFloatingShownOverSelection(bool shown);
  void UpdateTexts(const QPoint& pt);
  void UpdateHints();
  void MoveHintPanelFrom(const QPoint& pt);
  void UpdateCursor(const QPoint& pt);
  bool AnyVisibleStroke() const;

  QImage m_frozen;
  QImage m_dimmed;  // the frozen screen under the dim overlay, made once
  std::vector<CaptureWindowRect> m_windows;

  bool m_bTracking = false;
  bool m_bSelecting = false;
  bool m_bHasSelection = false;
  bool m_bPressed = false;
  bool m_bAdoptHovered = false;
  bool m_bSelectionEditable = true;
  bool m_bSavePending = false;
  QPoint m_ptPress;
  QPoint m_ptLastMove;
  QRect m_selection;
  QRect m_rcHovered;
  // A drag of the selection by one of its handles (8: the whole) while it is editable.
  int m_nDragHandle = -1;
  QPoint m_ptDragStart;
  QRect m_dragOrigin;

  int m_nTool = 0;
  std::unique_ptr<HStroke> m_pCurStroke;
  std::vector<std::unique_ptr<HStroke>> m_strokes;
  std::map<int, CaptureToolSettings> m_toolSettings;
  qint64 m_lastRightRelease = -1000;  // milliseconds on the monotonic clock

  QString m_strSizeText, m_strPixelText;
  QImage m_result;
  QString m_savedPath;

  std::unique_ptr<CScreenSaveDlg> m_pToolBar;
  std::unique_ptr<CScreenSetDlg> m_pSetPanel;
  std::unique_ptr<CScreenTipDlg> m_pTipPanel;
  QPlainTextEdit* m_editText = nullptr;  // a child
  bool m_bTextWidthCapped = false;
};
