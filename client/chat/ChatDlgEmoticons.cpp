// The emoticon button of a conversation window and the picks it brings back.

#include "ChatDlg.h"
#include "ChatElementIds.h"
#include "ChatInputBox.h"
#include "RichEditCtrlEx.h"

void CChatDlg::OnEmoticonCommand() {
  CExControl* button = Element(ChatElement::kEmoticons);
  if (!button) return;
  // The picker learns its owner and button before it is opened by the click below.
  m_emoticonPicker.m_hOwner = GetSafeHwnd();
  m_emoticonPicker.m_nButtonId = ChatElement::kEmoticons;
  QRect rect;
  button->GetRect(rect);
  const std::optional<EmoticonPick> pick = m_emoticonPicker.OnOwnerClick(this, rect, false);
  if (!pick || !m_input) return;
  if (pick->system) {
    if (!pick->file.isEmpty() && !pick->code.isEmpty()) {
      // A system emoticon needs both its picture and its code. The code is stored under the
      // inserted picture's id so that the two stay linked, and an id of 0 means that nothing was
      // inserted.
      const std::int32_t id = m_input->InsertPicture(pick->file);
      if (id != 0) AddInputItem(id, InputItem{InputItem::kEmoticon, 0, {}, pick->code});
    }
  } else if (!pick->file.isEmpty()) {
    m_inputBox->InsertPicture(pick->file, InputItem::kPicture);
  }
  m_input->setFocus();
}
