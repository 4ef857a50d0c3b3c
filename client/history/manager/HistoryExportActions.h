#pragma once
// The message manager's export and import actions. The 导出 button exports the selected rows
// (or the category) within a chosen range, the tree's menu the node within a chosen range,
// the list's menu the listed rows; the send record writes the node as text with the last
// export's range; 导入 merges a history export file and has the window refresh its view.
// They read the tree's node and the list's rows; the window owns them and tells them where
// their pop-ups show. UI thread.

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

#include "ExportRequest.h"

class CMsgDB;
class HistoryCategoryTree;
class HistoryRecordList;
class MessageManagerHost;
class QWidget;

class HistoryExportActions {
 public:
  enum class Trigger { kButton, kNodeMenu, kRowsMenu };

  class Window {
   public:
    // The window the choosers and pop-ups show over.
    virtual QWidget* Owner() = 0;
    // The centre of the record view, in global coordinates.
    virtual QPoint RecordViewCentre() const = 0;
    // An import merged history.
    virtual void OnImported() = 0;

   protected:
    ~Window() = default;
  };

  HistoryExportActions(MessageManagerHost& host, const CMsgDB& reader,
                       const HistoryCategoryTree& tree, const HistoryRecordList& list,
                       Window& window);

  void Export(Trigger trigger);
  void ExportSendRecord();
  void Import();

  // What an export of the node takes: the whole node within the time (byPartner), else the
  // node or the list's selected rows (all rows when none is selected).
  ExportRequest BuildRequest(const QModelIndex& node, bool byPartner,
                             const HistoryTimeRange& time) const;
  // The file name the save dialog proposes for the request.
  QString DefaultName(const ExportRequest& request) const;

 private:
  // The ids an export of the rows takes: the node, else the selected rows (all when none).
  std::vector<std::int32_t> SelectedIds(const QModelIndex& node) const;

  MessageManagerHost& m_host;
  const CMsgDB& m_reader;
  const HistoryCategoryTree& m_tree;
  const HistoryRecordList& m_list;
  Window& m_window;
  // What the last export left for the send record.
  bool m_lastByPartner = false;
  HistoryTimeRange m_lastTime;
};
