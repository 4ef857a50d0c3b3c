#pragma once
// The message manager's category tree: the tree view over the history categories and their
// partners, its selection, and the menu it asks for. The window owns it and lays its view out;
// the view is a child of the window's widget. It tells the window through its Listener when
// the selected node changed and where its menu was asked for. UI thread.

#include <QModelIndex>
#include <QPoint>

#include <cstdint>
#include <optional>

#include "HistoryTreeModel.h"

class CMsgDB;
class QTreeView;
class QWidget;

class HistoryCategoryTree {
 public:
  class Listener {
   public:
    virtual void OnNodeChanged() = 0;
    // The menu asked for at that global point.
    virtual void OnTreeMenu(QPoint globalPos) = 0;

   protected:
    ~Listener() = default;
  };

  HistoryCategoryTree(QWidget* parent, Listener& listener);

  QTreeView& View() { return *m_view; }
  HistoryTreeModel& Model() { return m_model; }
  const HistoryTreeModel& Model() const { return m_model; }

  QModelIndex SelectedNode() const;
  void SelectNode(const QModelIndex& node);
  // Selects the node; false when it was selected already (so nothing changed).
  bool Choose(const QModelIndex& node);
  // The kind of the category the node belongs to.
  static int CategoryKind(const QModelIndex& node);

  // Rebuilds the nodes from the reader with the one-to-one category open; the node of the
  // partner selectId when there is one.
  std::optional<QModelIndex> Build(CMsgDB& reader, const QString& productName,
                                   std::int32_t selectId);
  // The node of the partner of that kind, else the kind's root; nothing when the kind has no
  // partners in the tree or no root. found tells whether the partner was there.
  struct Found {
    QModelIndex node;
    bool partner = false;
  };
  std::optional<Found> NodeByKey(int kind, std::int32_t id) const;
  // A partner that gained history joins its category (one-to-one, files, broadcasts) once;
  // false when nothing was added.
  bool AddPartner(const CMsgDB& reader, int kind, std::int32_t id);

 private:
  HistoryTreeModel m_model;
  QTreeView* m_view = nullptr;
};
