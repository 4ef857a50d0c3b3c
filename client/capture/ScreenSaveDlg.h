#pragma once
// The capture tool bar: 223 x 28 pixels of tool buttons (rectangle, ellipse, arrow, text,
// pencil), undo, save, exit and finish. A tool button toggles its tool (the one down again:
// no tool); every click posts the command to the capture window. While the capture window's
// save dialog is open the bar ignores clicks.

#include <array>

#include "ExControl.h"
#include "ExDialog.h"

class CScreenSaveDlg : public CExDialog {
 public:
  static constexpr QSize kSize{223, 28};
  enum Element { kRect = 1, kEllipse, kArrow, kText, kUndo, kSave, kExit, kFinish, kPencil };

  // capture: the capture window the commands go to.
  CScreenSaveDlg(QWidget* capture, HWND captureWindow);

  // Releases every tool button: no tool.
  void ResetTools();
  void SetUndoEnabled(bool enabled);
  bool UndoEnabled() const { return m_buttons[kUndo - 1].m_bEnabled; }
  // The tool whose button is down (stroke type code; 0 none).
  int Tool() const { return m_tool; }
  bool m_bSaveDialogOpen = false;
  // The element's rectangle (client coordinates), for clicking it.
  QRect ElementRect(int id) const { return m_buttons[id - 1].ClientRect(); }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  // The picture of a button without its skin picture.
  void DrawGlyph(QPainter* dc, int id, const QRect& rect) const;

  const HWND m_capture;
  int m_tool = 0;
  std::array<CExControl, 9> m_buttons;
  const QImage* m_background = nullptr;
  const QImage* m_pictures = nullptr;
};
