#pragma once
// The friend dialog: asks for the verification text of a friend request (type 10), confirms
// the deletion of a friend (51), answers an incoming request (30) and shows the results the
// server reports (11 to 41). Its type table (ContactDlgTypes.h) chooses the title, texts,
// buttons, visible elements and size; CContactDlgModel carries out the buttons.
//
// Styles: 1 modal (DoModal, ends 1 done or 2 cancelled); 2 a modeless window with a
// minimize button; 0 a tray pop-up that slides into the work area's bottom-right corner and
// closes itself (PopupClock) once ten seconds have passed and the cursor is outside it.
// Modeless dialogs delete themselves when they close; a type-10 dialog leaves
// AddContactDialogs then.

#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "ContactDlgModel.h"
#include "ExControl.h"
#include "ExDialog.h"

class ContactPaneHost;
class PopupClock;
class QImage;
class QPlainTextEdit;
class QPainter;

class CContactDlg : public CExDialog {
 public:
  // friendId, type, requestId and style as the opener sets them; text is the request's
  // verification text (type 30); host opens conversations and contact cards (may be null).
  CContactDlg(std::int32_t friendId, int type, std::uint32_t requestId, int style,
              const QString& text, ContactPaneHost* host, QWidget* parent = nullptr);
  ~CContactDlg() override;

  // The tray pop-up's clock, before the dialog is created (the machine's by default).
  void SetPopupClock(std::unique_ptr<PopupClock> clock);
  // Whether the accept button's menu answers with the command (tests pick it; the default
  // shows the menu under the button).
  void SetMenuChooser(std::function<int(const QPoint&)> chooser) {
    m_chooseMenu = std::move(chooser);
  }

  const CContactDlgModel& Model() const { return m_model; }
  CExControl& ElementAt(int id) { return m_elements.at(id); }
  QPlainTextEdit* VerificationEdit() const { return m_edit; }
  // The accept commands (50000 accept and add, 50001 accept, 50002 refuse).
  bool OnAcceptCommand(int command);

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateElements();
  void LayoutElements();
  void OnAcceptButton();
  void OnPopupTick();
  void StopClock();
  void Finish(CContactDlgModel::Outcome outcome);
  void CloseWith(INT_PTR result);
  void LimitVerificationText();

  CContactDlgModel m_model;
  QString m_text;
  ContactPaneHost* m_host;
  std::map<int, CExControl> m_elements;
  QPlainTextEdit* m_edit = nullptr;  // child widget, deleted with the dialog
  const QImage* m_pBkBitmap = nullptr;
  const QImage* m_pStatusIcons = nullptr;
  QImage m_avatar;
  std::unique_ptr<PopupClock> m_clock;
  bool m_placed = false;  // the pop-up was moved into the corner and its slide started
  bool m_closed = false;
  QPoint m_lastClick;  // screen position of the last left press or release
  std::function<int(const QPoint&)> m_chooseMenu;
};

// The open type-10 dialogs by friend id: the opener enters a dialog, the dialog leaves when it
// closes.
std::map<std::int32_t, QPointer<CContactDlg>>& AddContactDialogs();

// Opens the friend dialog of a friend-verification event: type 10 as a modeless window on the
// desktop, or restores and raises the one already open for the friend; 51 as a modal
// dialog over parent; other types in the style given. Returns the result of a modal dialog,
// 0 otherwise.
INT_PTR OpenContactDialog(std::int32_t friendId, int type, std::uint32_t requestId,
                          const QString& text, int style, QWidget* parent, ContactPaneHost* host);
