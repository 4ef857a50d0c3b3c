#pragma once
// The message manager's search panel: the participant and content filter edits with their
// labels, the view-mode drop-down and its date pickers, and the filters and view mode in
// force. The filters in force are what the edits held when the user last searched (or a node
// was chosen), not what they hold now. The window owns it, lays its views out, draws the
// edits' frames and hands it the label elements, which the window draws; its views are
// children of the window's widget. It tells the window through its Listener when Return was
// pressed in an edit. UI thread.

#include <QModelIndex>
#include <QString>

#include "HistoryRecords.h"
#include "MsgRecordLayout.h"
#include "WinTypes.h"

class CComboxDlg;
class CDatetimeEx;
class CExControl;
class MessageManagerHost;
class QLineEdit;
class QWidget;

class HistorySearchPanel {
 public:
  class Listener {
   public:
    virtual void OnSearchEntered() = 0;

   protected:
    ~Listener() = default;
  };
  // The labels of the filters and of the dates, elements of the window.
  struct Labels {
    CExControl& participant;
    CExControl& content;
    CExControl& start;
    CExControl& end;
  };

  HistorySearchPanel(QWidget* window, MessageManagerHost& host, Labels labels, Listener& listener);

  QLineEdit& NameEdit() { return *m_nameEdit; }
  QLineEdit& ContentEdit() { return *m_contentEdit; }
  CComboxDlg& ViewMode() { return *m_viewMode; }
  CDatetimeEx& StartPicker() { return *m_startPicker; }
  CDatetimeEx& EndPicker() { return *m_endPicker; }
  const QString& NameFilter() const { return m_nameFilter; }
  const QString& ContentFilter() const { return m_contentFilter; }
  int ViewModeIndex() const { return m_viewModeIndex; }

  void Place(const MsgRecordLayout::Geometry& geometry);
  // The span the view mode and its dates select.
  HistoryTimeRange TimeRange() const;

  // A node was chosen: the labels of its category, the edits emptied (a partner's name in
  // the participant edit, which only a category or 多人会话 lets the user change), and the
  // edits' texts in force.
  void ShowNode(const QModelIndex& node);
  // The user searched: the content (and on a category the name) trimmed, the edits' texts in
  // force.
  void TakeSearch(bool root);
  // The reset button: the content filter emptied, the name kept only on a partner's node.
  void Reset(bool partnerNode);
  // Filters in force without the edits showing them, then the edits showing them.
  void SetFilters(const QString& name, const QString& content);
  void ShowFilters();
  void ClearName();
  void ClearContent();
  // A view mode without its dates, the filters emptied (the name edit too, when asked).
  void ResetView(int index, bool clearNameEdit);
  // The user chose a view mode: the pickers it needs with today's date, their labels; false
  // when it is the mode in force.
  bool ChooseViewMode(int index);
  // Whether a date the user entered in a picker changes the span shown.
  bool DateMatters(bool startPicker) const;
  // A press in one picker closes the other's calendar.
  void CloseOtherCalendars(WPARAM pressed);

 private:
  // The drop-down shows the mode without reporting it as the user's choice.
  void ShowViewMode(int index);
  void HideDates();

  QWidget* m_window;
  MessageManagerHost& m_host;
  Labels m_labels;
  QLineEdit* m_nameEdit;
  QLineEdit* m_contentEdit;
  CComboxDlg* m_viewMode = nullptr;
  CDatetimeEx* m_startPicker = nullptr;
  CDatetimeEx* m_endPicker = nullptr;
  QString m_nameFilter;
  QString m_contentFilter;
  int m_viewModeIndex = 0;
};
