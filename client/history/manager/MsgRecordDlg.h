#pragma once
// The message manager ("消息管理器 - <account>"): the history browser of the signed-in
// account. At the left a tree of the history categories with their partners; at the right,
// for the selected node, a record list with a header band for the selected row, and the
// record view: one page of messages in the page view, the received-file card of a file
// transfer (its words open, show or copy the file) or the text of a broadcast. Above them the tool
// buttons (导出, 导入, 会话, 刷新) and the search panel (participant and content filters, the view
// mode and its dates); below them the page buttons and the page label. Rows are deleted in one
// transaction each; the context menus start conversations through the host. One window per process:
// closing only hides it. UI thread.
//
// The window is made of parts it owns: the category tree, the record list, the search panel, the
// record card (band, file card, broadcast text), the pages and the export and import actions. Each
// keeps its own state and views; the window lays them out, draws the elements they fill and routes
// what one part tells it to the others.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ExControl.h"
#include "HistoryCategoryTree.h"
#include "HistoryConversationStarts.h"
#include "HistoryExportActions.h"
#include "HistoryMenus.h"
#include "HistoryPage.h"
#include "HistoryPager.h"
#include "HistoryRecordCard.h"
#include "HistoryRecordList.h"
#include "HistorySearchPanel.h"
#include "MsgDB.h"
#include "MsgRecordLayout.h"
#include "ShowHtml.h"
#include "TenSileDialog.h"

class CRichEditEx;
class CShowFileControl;
class MessageManagerHost;
class CComboxDlg;
class CDatetimeEx;
class QLabel;
class QLineEdit;

class CMsgRecordDlg : public CTenSileDialog,
                      private HistoryCategoryTree::Listener,
                      private HistoryRecordList::Listener,
                      private HistoryExportActions::Window,
                      private HistorySearchPanel::Listener {
  DECLARE_MESSAGE_MAP()

 public:
  // Where a search left the view before a hit was shown in its context.
  struct SavedPosition {
    int kind = -1;
    int page = 0;
    QString nameFilter;
    QString contentFilter;
    std::int32_t rowId = 0;
    // A search whose pages are cut from the newest end: its page counted from the newest.
    int pageFromNewest = 0;
  };

  // initialSelectId: the partner to select when the tree is built (-1 none).
  CMsgRecordDlg(MessageManagerHost& host, std::int32_t initialSelectId);
  ~CMsgRecordDlg() override;

  // Builds the window (872 x 580) and shows it.
  void Open();
  // The bring-back step of a later open: a closed window is reset to the "最近一周" view of
  // "客服会话消息" (unless a delete runs), then restored and raised.
  void BringBack();
  bool IsClosed() const { return m_closed; }
  // Opening on a partner (a contact or visitor, or with group a multi-person conversation or
  // group): the window is made or its tree built again, the partner's newest page is shown and
  // the window restored and raised.
  void OpenOnPartner(bool group, std::int32_t partner, int kind);

  // Tree and record views.
  void BuildCategoryTree(std::int32_t selectId);
  void ShowSelectedNode();
  // 0 shown (or nothing selected), 1 a row without its record, -1 no page file.
  int ShowListRow();
  void ClearRecordView();
  void UpdateToolbarState();
  void Refresh();

  // Opening on a partner.
  void ShowPartner(bool group, std::int32_t partner, int kind);
  bool SelectNodeByKey(int kind, std::int32_t id);
  bool HasPartner(int kind, std::int32_t id);
  // A partner gained history (kind, id); a multi-person conversation's record changed.
  void OnPartnerGainedHistory(int kind, std::int32_t id);
  void OnMultiChatRecord(const HistoryRecord& record);
  // The own avatar changed.
  void LoadAvatar();

  // Search, view mode and pages.
  HistoryTimeRange BuildTimeFilter() const;
  void CountRecords(std::int32_t id, int kind, bool locate, std::int32_t target);
  int ShowSinglePage(std::int32_t partner, int page, int kind);
  int ShowMultiChatPage(std::int32_t conversationId, int page);
  void UpdatePageLabel(bool show) { m_pager.UpdateLabel(show); }
  void UpdatePageButtons() { m_pager.UpdateButtons(); }
  // Whether a search's count is still being taken on its worker.
  bool SearchCountPending() const { return m_pager.CountPending(); }
  void Search();
  void ResetSearch();
  void OnViewModeChanged(int index);
  void OnDateChanged(bool startPicker);
  // The page view's requests.
  void OnHighlightAgain();
  void OnLocateMessage(const HistoryLinkRequest& request);
  void OnReturnFromHit();
  void OnDeleteMessage(const HistoryLinkRequest& request);

  // Export and import: the 导出 button exports the selected rows (or the category) within a
  // chosen range, the tree's menu the node within a chosen range, the list's menu the listed
  // rows; the send record writes the node as text with the last export's range; 导入 merges a
  // history export file and refreshes the view.
  using ExportTrigger = HistoryExportActions::Trigger;
  void ExportHistory(ExportTrigger trigger) { m_exportActions.Export(trigger); }
  void ExportSendRecord() { m_exportActions.ExportSendRecord(); }
  void ImportHistory() { m_exportActions.Import(); }

  // Deletes.
  void DeleteSelected();
  void DeleteByRange();

  // Menus and conversation starts.
  std::vector<HistoryMenus::Item> ListMenuItems() const;
  std::vector<HistoryMenus::Item> TreeMenuItems() const;
  void OnCommand(int command);
  void OnListDoubleClick() { m_starts.OnDoubleClick(); }
  void StartConversationFromRow() { m_starts.FromRow(); }
  void StartMultiChatFromRow() { m_starts.MultiChatFromRow(); }
  void OpenConversationForNode() { m_starts.ForNode(); }
  void ShowContactCardForNode() { m_starts.ContactCardForNode(); }

  // Window.
  bool OnControlClick(int id) override;
  void ToggleMaximize();
  void CloseWindow();
  // Keeps a sizing rectangle at least 872 x 580, moving the dragged edges.
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  // The splitter: pressed, moved and released at client points.
  bool BeginSplitterDrag(QPoint at);
  void DragSplitterTo(QPoint at);
  void EndSplitterDrag();

  // State, for the program and tests.
  CMsgDB& Reader() { return m_reader; }
  HistoryTreeModel& TreeModel() { return m_categoryTree.Model(); }
  const HistoryTreeModel& TreeModel() const { return m_categoryTree.Model(); }
  HistoryListModel& ListModel() { return m_recordList.Model(); }
  const HistoryListModel& ListModel() const { return m_recordList.Model(); }
  QTreeView& Tree() { return m_categoryTree.View(); }
  QTableView& List() { return m_recordList.View(); }
  CShowHtml& PageView() { return *m_pageView; }
  CRichEditEx& BroadcastView() { return m_recordCard->BroadcastView(); }
  CShowFileControl& FileView() { return m_recordCard->FileView(); }
  QLineEdit& NameEdit() { return m_search->NameEdit(); }
  QLineEdit& ContentEdit() { return m_search->ContentEdit(); }
  QLineEdit& ParticipantsEdit() { return m_recordCard->ParticipantsEdit(); }
  CComboxDlg& ViewMode() { return m_search->ViewMode(); }
  CDatetimeEx& StartPicker() { return m_search->StartPicker(); }
  CDatetimeEx& EndPicker() { return m_search->EndPicker(); }
  CExControl& Element(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  const HistoryPageState& Pages() const { return m_pager.State(); }
  const MsgRecordLayout::Geometry& Geometry() const { return m_geometry; }
  bool ListHidden() const { return m_listHidden; }
  bool LocateMode() const { return m_locateMode; }
  const SavedPosition& Saved() const { return m_saved; }
  std::int32_t CurrentPartner() const { return m_currentPartnerId; }
  int ViewModeIndex() const { return m_search->ViewModeIndex(); }
  const QString& NameFilter() const { return m_search->NameFilter(); }
  const QString& ContentFilter() const { return m_search->ContentFilter(); }
  // The page file every page is written to.
  QString PageFile() const;
  // The messages of the page shown last.
  const std::vector<HistoryMessage>& PageMessages() const { return m_pageMessages; }
  // How many pages the window has read and shown since it was made.
  int PagesShown() const { return m_pagesShown; }
  QModelIndex SelectedNode() const { return m_categoryTree.SelectedNode(); }
  void SelectNode(const QModelIndex& node) { m_categoryTree.SelectNode(node); }
  // The selected list rows, ascending.
  std::vector<int> SelectedRows() const { return m_recordList.SelectedRows(); }
  void SelectRows(const std::vector<int>& rows) { m_recordList.SelectRows(rows); }

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  int OnNcHitTest(const QPoint& screenPt) override;
  bool OnChildSelChanged(QWidget* child) override;
  bool OnChildValuePicked(QWidget* child) override;

 private:
  LRESULT OnClosePopups(WPARAM wParam, LPARAM lParam);
  // The page view's links and return button.
  LRESULT OnReplyLink(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeleteLink(WPARAM wParam, LPARAM lParam);
  LRESULT OnLocateLink(WPARAM wParam, LPARAM lParam);
  LRESULT OnBackButton(WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void RestoreAndActivate();
  void Layout();
  void RelayoutPanes();
  // The tree's selection and menu.
  void OnNodeChanged() override;
  void OnTreeMenu(QPoint globalPos) override;
  // Selects the node, or shows it again when it is selected already.
  void ChooseNode(const QModelIndex& node);
  // The list's selection, clicks and menu.
  void OnRowsSelected() override;
  void OnRowClicked() override;
  void OnRowDoubleClicked() override;
  void OnListMenu(QPoint globalPos) override;
  // Return in a filter edit.
  void OnSearchEntered() override { Search(); }
  void SetListShown(bool shown);
  void SetPagingShown(bool shown) { m_pager.SetShown(shown); }
  void FillConversationList(int kind);
  void FillMultiList(std::int32_t selectId, bool keep);
  void FillFileList(std::int32_t senderId);
  void FillBroadcastList(std::int32_t senderId);
  void ChooseRecordView(int kind);
  void PageCommand(int element);
  // Renders a page that the reader read; false when no page file could be written.
  bool RenderPage(const std::vector<HistoryMessage>& messages);
  void BlankPageView();
  HistoryQuery MakeQuery(std::int32_t id, int kind, bool withFilters) const;
  static int CategoryKind(const QModelIndex& node) {
    return HistoryCategoryTree::CategoryKind(node);
  }
  const HistoryRecord* SelectedRecord() const { return m_recordList.SelectedRecord(); }
  // Shows the selected row again keeping the page (after a message was deleted).
  void ShowRowKeepingPage(const HistoryRecord& record, std::int32_t target);
  std::int32_t VisitorOfRecord(const HistoryRecord& record) const;
  void SetMaximiseLook();
  void PopupMenu(const std::vector<HistoryMenus::Item>& items, QPoint globalPos);
  // Where the export and import actions show their pop-ups, and what follows an import.
  QWidget* Owner() override { return this; }
  QPoint RecordViewCentre() const override;
  void OnImported() override { Refresh(); }

  MessageManagerHost& m_host;
  CMsgDB m_reader;
  HistoryPage m_pageWriter;
  std::int32_t m_initialSelectId;
  MsgRecordLayout::Geometry m_geometry;
  std::array<CExControl, MsgRecordLayout::kElementCount> m_elements;
  // Made first: its view is the window's first child.
  HistoryCategoryTree m_categoryTree;
  HistoryRecordList m_recordList;
  HistoryExportActions m_exportActions;
  HistoryConversationStarts m_starts;
  // After the reader, so that a count it runs stops before the reader it counts with goes.
  HistoryPager m_pager;
  CShowHtml* m_pageView = nullptr;
  // Made after the page view, its views following it among the window's children.
  std::unique_ptr<HistoryRecordCard> m_recordCard;
  // Made after the record card, its views following the card's.
  std::unique_ptr<HistorySearchPanel> m_search;
  QLabel* m_avatar = nullptr;
  const QImage* m_form = nullptr;
  const QImage* m_pageIcon = nullptr;

  std::vector<HistoryMessage> m_pageMessages;
  int m_lastKind = -1;
  std::int32_t m_currentPartnerId = 0;
  // The kind of the multi-person page shown: 2, or 6 for a public group.
  int m_multiKind = 2;
  bool m_listHidden = true;
  int m_listState = -1;
  bool m_showPageIcon = false;
  bool m_dragging = false;
  bool m_dragClamped = false;
  bool m_closed = false;
  int m_pagesShown = 0;
  bool m_deleting = false;
  bool m_renderOnSelect = true;
  bool m_initialised = false;
  bool m_locateMode = false;
  SavedPosition m_saved;
  HistoryLinkRequest m_rememberedHit;
};
