#pragma once
// The participants of a group or multi-person window as its participants list shows them: the
// records of the members and the user (a public group's with their member level, a person
// nobody knows left out of a public group and shown as his number in a multi-person
// conversation), the list's tree filled with them in presence order, the levels applied when
// the owner or the administrators change, and the participants the user selected. One-to-one
// and visitor windows have no list: their records are the peer's and the user's. The window
// makes and lays out the list and attaches it. Owned by the window (std::unique_ptr). UI
// thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "ContactInfo.h"

class ChatConversation;
class ChatMemberTree;
class CUserList;

class ChatParticipants {
 public:
  explicit ChatParticipants(const ChatConversation& chat);
  ~ChatParticipants();

  // The list, a child of the window, which deletes it before this part goes.
  void Attach(CUserList& list);
  // Null before the list is attached.
  const ChatMemberTree* Tree() const { return m_tree.get(); }
  ChatMemberTree* Tree() { return m_tree.get(); }

  // The tree brought in line with the member ids, then the user (the items of people who stay
  // are kept).
  void Fill();
  // A public group's shown members take their levels; the rows whose level changed move.
  void ApplyLevels();
  // A group window's record of a member or the user (a new record filled in); false leaves an
  // id nobody knows out of a public group.
  bool RecordOf(std::int32_t id, ContactInfo& record) const;
  // The records of the conversation: the members (or the peer), the user's own last.
  std::vector<ContactInfo> Records() const;
  // A person's level in the public group: 1 the owner, 2 an administrator, 3 a member.
  std::int32_t LevelOf(std::int32_t id) const;
  // The record under the caret (not the user), and every selected one but the user's.
  ContactInfo* Selected() const;
  std::vector<ContactInfo> SelectedAll() const;

 private:
  const ChatConversation& m_chat;
  CUserList* m_list = nullptr;
  std::unique_ptr<ChatMemberTree> m_tree;
};
