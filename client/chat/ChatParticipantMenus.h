#pragma once
// The menus over a conversation's participants and what their commands do for the people in
// them: the menu a right click in the participants list opens (the window says which one the
// selection asks for), the toolbar's add-to menu over the user's contact groups, read anew each
// time, and the commands that act on the selected participant or participants (chat, send
// files, mail, history, card, add as a contact, start a conversation or a broadcast with the
// selection, add to a contact group, make a contact group of the conversation's members).
// Owned by the window (std::unique_ptr); the commands come back to the window, which hands
// these here. UI thread.

#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ChatMenus.h"
#include "contactviews/panes/PaneMenu.h"

class ChatConversation;
class ChatParticipants;
class CUserList;
class QWidget;

class ChatParticipantMenus {
 public:
  // What the menus ask of their window.
  struct WindowCalls {
    // The menu the selection in the participants list asks for, none for nobody.
    std::function<std::optional<PaneMenu>()> menuHere;
    std::function<bool()> signedIn;
    // The add-to button's client rectangle; empty while the button does not exist.
    std::function<QRect()> addToButton;
  };
  // window: the menus' owner (their commands come back to it) and the dialogs' parent.
  ChatParticipantMenus(QWidget& window, const ChatConversation& chat,
                       const ChatParticipants& participants, WindowCalls calls);

  // A right button released over the list opens the participant menu.
  void WatchClicks(CUserList& list);
  void ShowParticipantMenu();
  void ShowAddToGroupMenu();
  // The contact groups the add-to menu listed, by index of their command 41041 + index, and
  // whether it was opened from the toolbar (the whole conversation) or the participants menu
  // (the selection).
  void SetContactGroupIds(std::vector<std::int32_t> ids, bool fromToolbar);
  std::size_t ContactGroupCount() const { return m_contactGroupIds.size(); }
  // The participant's conversation opens (a double click), unless it is the user.
  void OpenSelected();
  // Carries out a command on the participants; false for a command that is not one of them.
  bool Run(const ChatMenus::CommandChoice& choice);

 private:
  // The members a contact group gets: the selection or the whole conversation.
  std::vector<std::int32_t> ContactGroupMembers(bool fromSelection) const;
  void StartWithSelected(bool chooseFiles);
  // "联系组向导": a contact group of the name the user enters, holding the members.
  void NewContactGroupWithMembers();

  QWidget& m_window;
  const ChatConversation& m_chat;
  const ChatParticipants& m_participants;
  WindowCalls m_calls;
  std::vector<std::int32_t> m_contactGroupIds;
  bool m_addToFromToolbar = false;
};
