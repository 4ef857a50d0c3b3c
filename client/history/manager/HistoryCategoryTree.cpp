/*
 * Shows the history categories with their partners and translates between tree nodes and the kind
 * and id pairs used elsewhere. The model holds the nodes and the view's selection model holds the
 * current one, so no second copy of the selection is kept here. Selection changes and menu
 * requests go straight to the listener.
 */
#include "HistoryCategoryTree.h"

#include <QTreeView>

#include "HistoryKind.h"
#include "MsgDB.h"
#include "MsgRecordLayout.h"

using namespace HistoryKind;

HistoryCategoryTree::HistoryCategoryTree(QWidget* parent, Listener& listener)
    : m_view(new QTreeView(parent)) {
  // Has to come before the connection below, because setting a model gives the view a new
  // selection model.
  m_view->setModel(&m_model);
  m_view->setHeaderHidden(true);
  m_view->setFont(MsgRecordLayout::SongFont(12));
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setStyleSheet(
      QStringLiteral("QTreeView{background:#f4f4f4;border:none}"
                     "QTreeView::item{height:30px}"));
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The view is the connection's context, so the calls end with it; until then the listener must
  // stay alive.
  QObject::connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, m_view,
                   [&listener] { listener.OnNodeChanged(); });
  QObject::connect(m_view, &QWidget::customContextMenuRequested, m_view,
                   [this, &listener](QPoint at) {
                     listener.OnTreeMenu(m_view->viewport()->mapToGlobal(at) + QPoint(3, 0));
                   });
}

QModelIndex HistoryCategoryTree::SelectedNode() const {
  return m_view->selectionModel()->currentIndex();
}

void HistoryCategoryTree::SelectNode(const QModelIndex& node) {
  m_view->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
}

bool HistoryCategoryTree::Choose(const QModelIndex& node) {
  if (node == SelectedNode()) return false;
  SelectNode(node);
  return true;
}

int HistoryCategoryTree::CategoryKind(const QModelIndex& node) {
  // The tree has two levels: a partner's parent is its category, and a node without a parent is
  // the category itself.
  return HistoryTreeModel::NodeKind(node.parent().isValid() ? node.parent() : node);
}

std::optional<QModelIndex> HistoryCategoryTree::Build(CMsgDB& reader, const QString& productName,
                                                      std::int32_t selectId) {
  const std::optional<QModelIndex> found = m_model.Build(reader, productName, selectId);
  m_view->expand(m_model.RootOf(kSingle));
  return found;
}

std::optional<HistoryCategoryTree::Found> HistoryCategoryTree::NodeByKey(int kind,
                                                                         std::int32_t id) const {
  // The remaining kinds, such as multi-person conversations, have no partner nodes to look for.
  if (kind != kSingle && kind != kFile && kind != kBroadcast && !IsVisitor(kind)) return {};
  const QModelIndex root = m_model.RootOf(kind);
  if (!root.isValid()) return {};
  const QModelIndex child = m_model.FindPartner(kind, id);
  return Found{child.isValid() ? child : root, child.isValid()};
}

bool HistoryCategoryTree::AddPartner(const CMsgDB& reader, int kind, std::int32_t id) {
  if (kind != kSingle && kind != kFile && kind != kBroadcast) return false;
  if (id == 0 || m_model.FindPartner(kind, id).isValid()) return false;
  HistoryNodeData item;
  if (!reader.GetPartnerItem(id, item)) return false;
  // The reader is not told the category, so the kind is set here before the model files the
  // partner under it.
  item.kind = kind;
  return m_model.InsertPartner(item);
}
