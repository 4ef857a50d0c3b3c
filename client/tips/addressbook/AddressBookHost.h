#pragma once
// What the address book's windows ask of the program: the group name dialog, the message box,
// the contact dialog's answer and the right-button menu. The program answers with its dialogs
// and menus (AddressBookForAppCenter); tests answer with scripted choices. UI thread.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
struct AddressBookEntry;

class AddressBookHost {
 public:
  virtual ~AddressBookHost() = default;

  // The name typed for a new group (current empty) or a renamed one; nothing when cancelled.
  virtual std::optional<QString> AskGroupName(QWidget* over, const QString& title,
                                              const QString& prompt, const QString& current) = 0;
  virtual void Tell(QWidget* over, const QString& text) = 0;
  // The contact dialog over the entry (filled in change mode): true when saved, the entry
  // holding what was typed.
  virtual bool EditContact(QWidget* over, AddressBookEntry& entry, bool isNew) = 0;
  // The menu of the texts at the cursor: the index chosen, or nothing.
  virtual std::optional<int> ChooseFromMenu(QWidget* over, const QStringList& texts) = 0;
};
