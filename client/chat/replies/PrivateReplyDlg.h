#pragma once
// "添加我的回复" / "修改我的回复": the editor of one of the user's own quick replies, a
// top-level window of its own opened by the quick-reply panel. The reply takes at most 120
// characters, an emoticon (picked from the system emoticons of the shared picker) counting as
// one; the counter below the box tells how many are left. "确定" or Ctrl+Enter saves (Enter
// starts a new line); "取消", the close mark and Escape close without saving. Saving while
// signed out shows "您还未登录！" and an empty reply "请输入回复内容！"; both keep the editor
// open. A change is stored, sent to the server (262) and the panel told (3172, wParam 1); a
// new reply is stored without its sid, sent (260) and the panel told (wParam 2), and shows
// once the server gave it its sid. A new reply whose row cannot be stored is neither sent nor
// told. UI thread.

#include <map>

#include "ExControl.h"
#include "ExDialog.h"
#include "ImagePicker.h"
#include "QuickReplyPhraseRecord.h"

class CRichEditCtrlEx;

class CPrivateReplyDlg : public CExDialog {
 public:
  enum Element {
    kClose = 1,
    kTitle = 2,
    kPrompt = 3,
    kCounter = 4,
    kEmoticon = 5,
    kOk = 6,
    kCancel = 7
  };
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 315;
  static constexpr int kLimit = 120;

  // change: the reply to change; null to add one.
  CPrivateReplyDlg(HWND panel, const QuickReplyPhraseRecord* change);
  ~CPrivateReplyDlg() override;

  // Creates the window and shows it.
  void Open();
  bool IsChange() const { return m_change; }
  CRichEditCtrlEx* InputBox() const { return m_input; }
  CExControl& ElementAt(int id) { return m_elements[id]; }
  // The reply as it would be saved: the box's text with emoticon codes, lines ended by CR LF.
  QString ReplyText() const;
  // Saves (as "确定" does); false when the editor stays open.
  bool SaveReply();
  // The emoticon button: opens the picker, or inserts the emoticon picked in it.
  void PickEmoticon();
  // Puts an emoticon (its code and picture) at the caret when there is room.
  void InsertEmoticon(const QString& code, const QString& picture);

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void ShowReplyText(const QString& text);
  void OnTextChanged();
  void Close();

  HWND m_panel;
  bool m_change;
  QuickReplyPhraseRecord m_record;
  CExControl m_elements[kCancel + 1];  // by element id; 0 unused
  CRichEditCtrlEx* m_input = nullptr;
  const QImage* m_pFormImage = nullptr;
  CImagePicker m_picker;
  std::map<std::int32_t, QString> m_emoticons;  // the box's emoticons: item id -> code
};
