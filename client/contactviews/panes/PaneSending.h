#pragma once
// Sending from a contact pane: the ids of the persons of a selection or of a drop target, and
// the message, file, mail and broadcast commands and the file drops that act on them. UI
// thread.

#include <cstdint>
#include <span>
#include <vector>

#include "TreeItemWalk.h"
#include "contactviews/trees/DroppedFiles.h"

class CUserListDlg;

// The persons of the items, in the order first met, each once, never the user: a department
// or group contributes every person below it, a person itself.
std::vector<std::int32_t> CollectPersonIds(const CUserListDlg& pane,
                                           std::span<const HTREEITEM> items);
// The persons of the pane's selection, as the main window asks for them.
std::vector<std::uint32_t> CollectSelectedPersonIds(const CUserListDlg& pane);

// A message (chooseFiles false) or files to the selection: one person opens the one-to-one
// conversation, several a multi-person conversation.
void ChatWithSelection(CUserListDlg& pane, bool chooseFiles);
void MailSelection(CUserListDlg& pane);
void BroadcastToSelection(CUserListDlg& pane);
// Files and folders dropped on an item: checked against the account, the persons' presence
// and the size of a multi-person conversation, confirmed, then offered.
void SendDroppedFiles(CUserListDlg& pane, const DroppedFiles& dropped);

// The most receivers of files dropped on several persons (with the user, a multi-person
// conversation of 200).
inline constexpr std::size_t kMaxDropReceivers = 199;
