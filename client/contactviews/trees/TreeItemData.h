#pragma once
// What a tree item points to, named by its type: nothing, a contact or department record, a
// recent conversation, an address-book entry, the record of an avatar row, or a plain id. The
// tree does not own what a pointer names; the owner of the tree keeps it alive while the
// item shows it.

#include <cstdint>
#include <variant>

struct ContactInfo;
struct RecentChatRecord;
struct AddressBookItem;
struct TreeAvatarRecord;

using TreeItemData = std::variant<std::monostate, ContactInfo*, RecentChatRecord*,
                                  const AddressBookItem*, const TreeAvatarRecord*, std::int32_t>;

// The item's pointer or id of the type T, or T{} when it holds another kind.
template <typename T>
T ItemDataAs(const TreeItemData& data) {
  const T* held = std::get_if<T>(&data);
  return held ? *held : T{};
}
