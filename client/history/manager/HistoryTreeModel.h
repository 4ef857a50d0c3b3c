#pragma once
// The message manager's tree: the history categories as roots, in their fixed order, and
// under most of them the partners with stored records, each node carrying its partner's id
// (-1 for a root), kind and avatar. The "企业APP" category is left out for the product that
// has no visitors of that kind. UI thread.

#include <QStandardItemModel>

#include <array>
#include <cstdint>
#include <optional>

#include "HistoryRecords.h"

class CMsgDB;

class HistoryTreeModel : public QStandardItemModel {
 public:
  enum Role { kIdRole = Qt::UserRole + 1, kKindRole, kAvatarRole };
  // The product whose tree has no 企业APP category.
  static constexpr char16_t kProductWithoutApps[] = u"Tindrel";

  struct Category {
    int kind;
    const char16_t* text;
  };
  // The roots in their order.
  static const std::array<Category, 7>& Categories();

  explicit HistoryTreeModel(QObject* parent = nullptr);

  // Rebuilds every node from the reader's partner lists (the names reloaded first); the node
  // of the partner selectId under the one-to-one and visitor categories when there is one.
  std::optional<QModelIndex> Build(CMsgDB& reader, const QString& productName,
                                   std::int32_t selectId);
  // The partners of one category again, from the reader.
  void RefillCategory(const CMsgDB& reader, int kind);
  // Adds a partner as its category's first child; false when the category is absent.
  bool InsertPartner(const HistoryNodeData& item);
  bool RemoveNode(const QModelIndex& node);

  QModelIndex RootOf(int kind) const;
  // The child of that id under the kind's root (invalid when none).
  QModelIndex FindPartner(int kind, std::int32_t id) const;

  static std::int32_t NodeId(const QModelIndex& node);
  static int NodeKind(const QModelIndex& node);
  static bool IsRoot(const QModelIndex& node) { return node.isValid() && !node.parent().isValid(); }

 private:
  QStandardItem* MakeItem(const HistoryNodeData& item) const;
  void AppendPartners(const CMsgDB& reader, QStandardItem* root, int kind);
};
