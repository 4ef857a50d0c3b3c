/*
 * Gathers what the tree's node and the list's rows offer into an ExportRequest and passes it, with
 * a proposed file name, to HistoryTransfer. Export and ExportSendRecord both go through
 * BuildRequest. Export also stores its route and time range in m_lastByPartner and m_lastTime, and
 * ExportSendRecord applies these to whichever node is selected when it runs. Import needs no
 * request and tells the window about merged history once the transfer reports success.
 */
#include "HistoryExportActions.h"

#include <algorithm>
#include <optional>

#include "AppGlobals.h"
#include "ExportNames.h"
#include "HistoryCategoryTree.h"
#include "HistoryKind.h"
#include "HistoryRecordList.h"
#include "HistoryTransfer.h"
#include "Log.h"
#include "MessageManagerHost.h"
#include "MsgDB.h"

using namespace HistoryKind;

HistoryExportActions::HistoryExportActions(MessageManagerHost& host, const CMsgDB& reader,
                                           const HistoryCategoryTree& tree,
                                           const HistoryRecordList& list, Window& window)
    : m_host(host), m_reader(reader), m_tree(tree), m_list(list), m_window(window) {}

void HistoryExportActions::Export(Trigger trigger) {
  const QModelIndex node = m_tree.SelectedNode();
  if (!node.isValid() || HistoryTransfer::IsBusy()) return;
  HistoryTimeRange time;
  // The rows menu skips the chooser and keeps the default-constructed range. For the other
  // triggers a cancelled chooser returns here, before the stored values of the last export are
  // touched.
  if (trigger != Trigger::kRowsMenu) {
    const std::optional<HistoryTimeRange> chosen = m_host.ChooseTimeRange(m_window.Owner(), 1);
    if (!chosen) return;
    time = *chosen;
  }
  // Both values are stored before the transfer starts and whatever comes of it, because the send
  // record reads them later.
  m_lastByPartner = trigger == Trigger::kNodeMenu;
  m_lastTime = time;
  const ExportRequest request = BuildRequest(node, m_lastByPartner, time);
  HistoryTransfer::Export(request, DefaultName(request), m_window.Owner(),
                          m_window.RecordViewCentre());
}

void HistoryExportActions::ExportSendRecord() {
  const QModelIndex node = m_tree.SelectedNode();
  if (!node.isValid() || HistoryTransfer::IsBusy()) return;
  // Before a first export the stored values are their defaults: the rows route and a
  // default-constructed range.
  const TransferOutcome outcome =
      HistoryTransfer::ExportSendRecord(BuildRequest(node, m_lastByPartner, m_lastTime));
  if (!outcome.ok) LogError(__FILE__, __LINE__, u"send record: %s\r\n", outcome.error);
}

void HistoryExportActions::Import() {
  if (HistoryTransfer::Import({{}, m_host.OwnId(), m_host.AccountName()}, m_window.Owner(),
                              m_window.RecordViewCentre()))
    m_window.OnImported();
}

ExportRequest HistoryExportActions::BuildRequest(const QModelIndex& node, bool byPartner,
                                                 const HistoryTimeRange& time) const {
  ExportRequest request;
  request.kind = HistoryTreeModel::NodeKind(node);
  request.nodeId = HistoryTreeModel::NodeId(node);
  request.byPartner = byPartner;
  request.time = time;
  // With byPartner set, ids stays empty and the request is described by kind, nodeId and time.
  if (!byPartner) request.ids = SelectedIds(node);
  // These two kinds carry their records inside the request. The node route queries the database
  // for the range, while the rows route copies what the list holds and leaves the range in
  // request.time.
  if (request.kind == kMultiPerson || request.kind == kBroadcast) {
    if (byPartner) {
      HistoryQuery query;
      query.kind = request.kind;
      query.id = request.nodeId;
      query.time = time;
      m_reader.GetConversationList(query, request.records);
    } else {
      request.records = m_list.SelectedOrAllRecords();
    }
  }
  request.ownId = m_host.OwnId();
  request.account = m_host.AccountName();
  request.ownName = m_reader.GetPartnerName(m_host.OwnId());
  return request;
}

std::vector<std::int32_t> HistoryExportActions::SelectedIds(const QModelIndex& node) const {
  const int kind = HistoryTreeModel::NodeKind(node);
  const std::int32_t id = HistoryTreeModel::NodeId(node);
  std::vector<std::int32_t> ids;
  // An id of -1 is a category root, so a real single-log node stands for itself and the list's
  // rows don't matter.
  if (IsSingleLog(kind) && id != -1) return {id};
  // A root with no rows selected takes the ids of its direct child nodes from the tree, not from
  // the list.
  if (IsSingleLog(kind) && m_list.SelectedRows().empty()) {
    const HistoryTreeModel& model = m_tree.Model();
    for (int row = 0; row < model.rowCount(node); ++row)
      ids.push_back(HistoryTreeModel::NodeId(model.index(row, 0, node)));
    return ids;
  }
  if (IsSingleLog(kind) || kind == kMultiPerson || kind == kBroadcast)
    for (const HistoryRecord& record : m_list.SelectedOrAllRecords())
      ids.push_back(record.id);
  return ids;
}

QString HistoryExportActions::DefaultName(const ExportRequest& request) const {
  ExportNameInput input;
  input.kind = request.kind;
  input.nodeId = request.nodeId;
  input.byPartner = request.byPartner;
  const std::vector<int> selected = m_list.SelectedRows();
  const HistoryListModel& model = m_list.Model();
  // Walking the model instead of the selection keeps both vectors in row order, however
  // SelectedRows is ordered.
  for (int row = 0; row < model.Count(); ++row) {
    const HistoryRecord* record = model.Record(row);
    if (!record) continue;
    const ExportNameInput::Row named{record->id, record->sender, record->summary};
    input.all.push_back(named);
    if (std::find(selected.begin(), selected.end(), row) != selected.end())
      input.selected.push_back(named);
  }
  input.nameOf = [this](std::int32_t id) { return m_reader.GetPartnerName(id); };
  input.isVisitor = [this](std::int32_t id) { return m_reader.IsVisitor(id); };
  return ExportNames::DefaultName(input, g_strTitleName);
}
