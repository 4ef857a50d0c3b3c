#pragma once
// The history pane of a conversation window: the stored messages of its conversation, twenty a
// page, oldest first, in a read-only message view, with first, previous, next and last page
// buttons, the page box and the link "更多>>" to the message manager. The conversation window
// creates it hidden (ChatHistoryPane), tells it the conversation and asks for the newest page
// each time it shows it. UI thread.

#include <QLineEdit>

#include <array>
#include <cstdint>
#include <map>

#include "ChatHistoryPane.h"
#include "ChatRecordLayout.h"
#include "ChatRecordPages.h"
#include "ExControl.h"
#include "ExDialog.h"

class CRichEditCtrlEx;

class CChatRecordDlg : public CExDialog, public ChatHistoryPane {
  DECLARE_MESSAGE_MAP()

 public:
  enum Element { kMore = 1, kFirstPage = 2, kLastPage = 3, kNextPage = 4, kPreviousPage = 5 };
  static constexpr int kViewId = 3089;
  static constexpr int kPageBoxId = 3264;

  // ownId: the signed-in user, whose group messages get the green header.
  CChatRecordDlg(QWidget* parent, std::int32_t ownId);
  ~CChatRecordDlg() override;

  // Initialises the elements, skin and layout once, hidden.
  void CreateHidden();

  // ChatHistoryPane
  QWidget* Widget() override { return this; }
  void SetConversation(bool visitor, std::int32_t category) override;
  void LoadGroupLogId(std::int32_t creatorId, std::int32_t chatId) override;
  void LoadSinglePage(std::int32_t peerId, std::int32_t page) override;
  void ShowOnPage(bool shown) override;
  bool Refreshing() const override { return m_refreshing; }
  bool ShowsNewestPage() const override {
    return m_conversation.id == -1 || m_currentPage >= m_pageCount;
  }
  QWidget* ScrolledView() override;

  void LoadGroupPage(std::int32_t multiLogId, std::int32_t page);
  void FirstPage();
  void PreviousPage();
  void NextPage();
  void LastPage();
  // Enter in the page box.
  void GoToTypedPage();
  void OpenMessageManager();

  // State, for the window's tests.
  std::int32_t ConversationId() const { return m_conversation.id; }
  bool GroupMode() const { return m_conversation.group; }
  int PageCount() const { return m_pageCount; }
  int CurrentPage() const { return m_currentPage; }
  CRichEditCtrlEx* View() const { return m_view; }
  QLineEdit* PageBox() const { return m_pageBox; }
  CExControl& ElementAt(Element id) { return m_elements[id]; }
  const ChatRecordGeometry& Geometry() const { return m_geometry; }

 protected:
  bool OnInitDialog() override;
  // A close ends the pane as a dialog: it hides and tells its window. (Enter does nothing and
  // Escape is swallowed, so the keys never end it.)
  void OnCancel() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool OnControlClick(int id) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void resizeEvent(QResizeEvent* event) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LRESULT OnDetailsLink(WPARAM wParam, LPARAM lParam);

  void ReloadNames();
  QString GetDisplayName(std::int32_t id) const;
  // Reads and shows the page of the current conversation (-1 the last one).
  void ShowPage(int page);
  void ReloadCurrentPage();
  void UpdatePageControls();
  void OnPageTextChange();
  void Layout();

  void InsertHeaderLine(const QString& text, COLORREF colour, int height);
  void InsertMessage(const QString& content, const QString& style);
  void AppendSendResult(const QString& text);
  void FormatLocation(const QString& content, const QString& style);
  void ScrollToEnd();

  std::int32_t m_ownId = 0;
  CRichEditCtrlEx* m_view = nullptr;
  QLineEdit* m_pageBox = nullptr;
  bool m_initialised = false;
  QString m_faceName;
  std::map<std::int32_t, QString> m_names;
  ChatRecordPages::Conversation m_conversation;
  std::int32_t m_category = 1;
  int m_pageCount = 1;
  int m_currentPage = 1;
  int m_digitWidth = 0;
  bool m_fixingPageText = false;
  bool m_refreshing = false;  // the view's timer runs while the pane is the shown page
  COLORREF m_background = RGB(222, 235, 243);
  ChatRecordGeometry m_geometry;
  std::array<CExControl, kPreviousPage + 1> m_elements;  // by id; 0 unused
};
