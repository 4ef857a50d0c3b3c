#pragma once
// The font bar over a conversation window's input: the chat font the user types in (read from
// the settings), its face and size combos, and the bold, italic, underline and colour
// buttons. What the user picks applies to all the input's text and is kept in the settings
// for later windows; and the send-key menu beside the send button. Owned by the window
// (std::unique_ptr); the combos are children of the window, which reports their choices to
// OnSelChanged and places them. UI thread.

#include <QRect>

#include <functional>

#include "ChatFont.h"

class CComboxDlg;
class CExControl;
class CRichEditCtrlEx;
class QWidget;

class ChatFontBar {
 public:
  // The window's buttons that show the font's effects checked.
  struct EffectButtons {
    CExControl* bold = nullptr;
    CExControl* italic = nullptr;
    CExControl* underline = nullptr;
  };

  // The chat font of the user's settings; laidOut: the window lays itself out again after the
  // bar opened or closed.
  explicit ChatFontBar(std::function<void()> laidOut = {});

  // Makes the face and size combos, hidden until the bar opens, as children of the window.
  void CreateCombos(QWidget* window);
  // Fills the combos with the faces and the sizes 12 to 22, showing the font without changing
  // any setting, and applies the font to the input.
  void Attach(CRichEditCtrlEx& input, const EffectButtons& buttons);

  // Opens or closes the bar (element 11); the window lays itself out again and the input
  // takes the focus.
  void Toggle();
  bool Shown() const { return m_shown; }
  // The combos at their places, visible while the bar is open.
  void Place(const QRect& faceCombo, const QRect& sizeCombo);

  // Bold, italic or underline (element 15, 16 or 17) flipped.
  void ToggleEffect(int id);
  // The colour from the colour dialog over the window; a cancelled dialog changes nothing.
  // The window may be closed while the dialog runs, and the bar with it: nothing of the bar is
  // touched then.
  void ChooseColour(QWidget* window);
  // A combo's choice; false for a child that is no combo of the bar.
  bool OnSelChanged(QWidget* child);
  // The send-key arrow (element 6) of the window: the menu of the two send keys under it, the
  // current one checked; the chosen command comes back to the window as WM_COMMAND. Nothing
  // while the arrow does not exist.
  static void ShowSendKeyMenu(QWidget* window, const CExControl* arrow);

  const ChatFont& Font() const { return m_font; }
  CComboxDlg* FaceCombo() const { return m_faceCombo; }
  CComboxDlg* SizeCombo() const { return m_sizeCombo; }

 private:
  // The font to the input's text and its default format, the effect buttons checked by it.
  void ApplyToInput();

  std::function<void()> m_laidOut;
  ChatFont m_font;
  bool m_shown = false;
  CComboxDlg* m_faceCombo = nullptr;  // children of the window
  CComboxDlg* m_sizeCombo = nullptr;
  CRichEditCtrlEx* m_input = nullptr;
  EffectButtons m_buttons;
};
