// The font bar over the input: the combos' faces and sizes, the effects and the colour, each
// choice applied to the input's text and kept in the settings.

#include "ChatFontBar.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <memory>

#include "BCMenu.h"
#include "ChatElementIds.h"
#include "ChatMenus.h"
#include "ComboxDlg.h"
#include "ExControl.h"
#include "RichEditCtrlEx.h"
#include "UserSetup.h"

using namespace ChatElement;

// Only a setting of exactly 1 turns an effect on. The height is taken as stored and fitted to the
// combo's sizes later, in Attach.
ChatFontBar::ChatFontBar(std::function<void()> laidOut) : m_laidOut(std::move(laidOut)) {
  const UserSetup& setup = UserSetup::Instance();
  m_font.colour = static_cast<COLORREF>(setup.nColor);
  m_font.bold = setup.nBold == 1;
  m_font.italic = setup.nItalic == 1;
  m_font.underline = setup.nUnderline == 1;
  m_font.height = setup.nHeight;
  m_font.face = setup.strFont;
}

void ChatFontBar::CreateCombos(QWidget* window) {
  // The loop runs over the addresses of the two members, so both combos are made alike. Attach and
  // Place use them without a null test and need this call first.
  for (CComboxDlg** combo : {&m_faceCombo, &m_sizeCombo}) {
    *combo = new CComboxDlg(window, false, 20);
    (*combo)->m_bDropList = true;
    (*combo)->m_bPlaceholder = false;
    (*combo)->Create();
    (*combo)->EnableEdit(false);
  }
}

// The input and buttons are stored first because ApplyToInput, called at the end, uses them
// without a null test.
void ChatFontBar::Attach(CRichEditCtrlEx& input, const EffectButtons& buttons) {
  m_input = &input;
  m_buttons = buttons;
  // The combos show the window's font without reporting a choice: the settings keep their
  // values until the user picks.
  for (const QString& face : QFontDatabase::families())
    m_faceCombo->AddString(face);
  m_faceCombo->SetWindowText(m_font.face);
  for (int size = 12; size <= 22; ++size)
    m_sizeCombo->AddString(QString::number(size));
  const ChatFontSize fitted = FitChatFontSize(m_font.height);
  // The fitted height replaces the bar's own copy but not the setting: a stored 200 shows 13 and
  // types at 195, while the setting stays 200.
  m_font.height = fitted.height;
  m_sizeCombo->SetWindowText(QString::number(fitted.size));
  for (CComboxDlg* combo : {m_faceCombo, m_sizeCombo})
    combo->hide();
  ApplyToInput();
}

void ChatFontBar::Toggle() {
  // The flag flips before the callback, since Place reads it to show or hide the combos when the
  // window lays itself out.
  m_shown = !m_shown;
  if (m_laidOut) m_laidOut();
  if (m_input) m_input->setFocus();
}

void ChatFontBar::ShowSendKeyMenu(QWidget* window, const CExControl* arrow) {
  if (!arrow) return;
  const std::unique_ptr<BCMenu> shown =
      BuildSkinMenu(ChatMenus::SendKeyMenu(UserSetup::Instance().nSendKey));
  const QRect rect = arrow->ClientRect();
  // The menu opens just below the arrow, 3 pixels in from its left edge; the point is in the
  // window's coordinates and is mapped to the screen.
  const QPoint at = window->mapToGlobal(QPoint(std::max(rect.left() + 3, 0), rect.bottom() + 1));
  // The chosen command comes back to the window as WM_COMMAND.
  TrackSkinPopupMenuAt(at.x(), at.y(), window, shown.get());
}

void ChatFontBar::Place(const QRect& faceCombo, const QRect& sizeCombo) {
  m_faceCombo->setGeometry(faceCombo);
  m_sizeCombo->setGeometry(sizeCombo);
  m_faceCombo->setVisible(m_shown);
  m_sizeCombo->setVisible(m_shown);
}

void ChatFontBar::ApplyToInput() {
  const QTextCharFormat format = InputFormat(m_font);
  QTextCursor all(m_input->document());
  all.select(QTextCursor::Document);
  // Merging changes the properties that the format sets and leaves the others in the text. The
  // current format is set as well, because an empty input has no text to carry the font to what is
  // typed next.
  all.mergeCharFormat(format);
  m_input->setCurrentCharFormat(format);
  m_buttons.bold->SetCheck(m_font.bold);
  m_buttons.italic->SetCheck(m_font.italic);
  m_buttons.underline->SetCheck(m_font.underline);
}

void ChatFontBar::ToggleEffect(int id) {
  UserSetup& setup = UserSetup::Instance();
  // Takes the font's flag, the settings field and the button by reference or pointer, so one body
  // serves the three effects. The flag must flip before ApplyToInput, which reads m_font for both
  // the text and the checks.
  const auto flip = [&](bool& flag, std::int32_t& kept, const char* key, CExControl* button) {
    flag = !flag;
    kept = flag ? 1 : 0;
    setup.WriteInt(QStringLiteral("ChatRule"), QString::fromLatin1(key), kept);
    ApplyToInput();
    button->Invalidate();
  };
  if (id == kBold) flip(m_font.bold, setup.nBold, "nbold", m_buttons.bold);
  if (id == kItalic) flip(m_font.italic, setup.nItalic, "nitalic", m_buttons.italic);
  if (id == kUnderline) flip(m_font.underline, setup.nUnderline, "nunderline", m_buttons.underline);
  // The input gets the focus back even for an id that matches none of the three effects.
  m_input->setFocus();
}

void ChatFontBar::ChooseColour(QWidget* window) {
  // exec runs a nested event loop in which the window, and the dialog as its child, can be
  // deleted; the guarded pointers turn null then.
  const QPointer<QWidget> alive(window);
  const QPointer<QColorDialog> dialog = new QColorDialog(ColorFromRef(m_font.colour), window);
  const bool chosen = dialog->exec() == QDialog::Accepted;
  // The window may have been closed while the dialog ran; the dialog and the bar went with it.
  if (!alive) return;
  // A dialog that is gone while the window remains gives an invalid colour, which the test below
  // treats like a cancel; deleting the null pointer does nothing.
  const QColor colour = dialog ? dialog->selectedColor() : QColor();
  delete dialog;
  if (chosen && colour.isValid()) {
    UserSetup& setup = UserSetup::Instance();
    m_font.colour = RefFromColor(colour);
    setup.nColor = static_cast<std::int32_t>(m_font.colour);
    setup.WriteInt(QStringLiteral("ChatRule"), QStringLiteral("ncolor"), setup.nColor);
    ApplyToInput();
  }
  if (m_input) m_input->setFocus();
}

bool ChatFontBar::OnSelChanged(QWidget* child) {
  UserSetup& setup = UserSetup::Instance();
  if (child == m_faceCombo) {
    m_font.face = setup.strFont = m_faceCombo->GetWindowText();
    setup.WriteString(QStringLiteral("ChatRule"), QStringLiteral("strfont"), m_font.face);
  } else if (child == m_sizeCombo) {
    // The text becomes a height before it is kept, so choosing 14 stores 210 in the settings
    // field, the font and the written setting alike.
    m_font.height = setup.nHeight = HeightOfSizeText(m_sizeCombo->GetWindowText());
    setup.WriteInt(QStringLiteral("ChatRule"), QStringLiteral("nheight"), m_font.height);
  } else {
    return false;
  }
  ApplyToInput();
  m_input->setFocus();
  return true;
}
