#pragma once
// The capture's pen and font panel: the 16-colour palette with the big swatch of the chosen
// colour, the pen widths 1, 3 and 8 (not for the arrow and text), and for the text tool the
// font height list. It keeps settings per tool and, after every change and every showing for a
// tool, posts the current tool's settings to the capture window.

#include <array>
#include <map>

#include "CaptureToolSettings.h"
#include "ExControl.h"
#include "ExDialog.h"

class CComboxDlg;

class CScreenSetDlg : public CExDialog {
 public:
  static constexpr int kHeight = 38;
  static constexpr int kWidth = 248;
  static constexpr int kArrowWidth = 164;
  enum Element {
    kFirstSwatch = 1,
    kPen1 = 17,
    kPen3 = 18,
    kPen8 = 19,
    kBigSwatch = 20,
    kTextPicture = 21
  };
  static constexpr int kFontList = 601;
  static const std::array<COLORREF, 16> kPalette;
  static const std::array<int, 9> kFontHeights;

  CScreenSetDlg(QWidget* capture, HWND captureWindow);
  ~CScreenSetDlg() override;

  // Shows the panel for the tool with its settings beside the tool bar (screen rectangle);
  // tool 0 hides it.
  void ShowForTool(const CaptureToolSettings& settings, const QRect& toolBar, const QSize& screen);
  int Tool() const { return m_tool; }
  const CExControl& ElementAt(int id) const;
  CComboxDlg* FontList() const { return m_fontList; }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool OnChildSelChanged(QWidget* child) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  CaptureToolSettings& Current();
  void Layout();
  void CheckPen(int penWidth);
  void PostSettings();

  const HWND m_capture;
  int m_tool = 0;
  std::map<int, CaptureToolSettings> m_settings;
  std::array<CExControl, 21> m_elements;
  CComboxDlg* m_fontList = nullptr;  // a child
  const QImage* m_background = nullptr;
};
