#pragma once
// The address book of the signed-in period as the application centre's launcher opens it:
// made at the first opening over the main database, then shown again (hidden when closed) for
// as long as the period lasts. Group names are asked with the name entry dialog, contacts
// with the contact dialog, refusals and the menu through the skinned message box and menu.

#include <memory>

class AddressBookHost;
class CAddressBookDlg;

class AddressBookForAppCenter {
 public:
  AddressBookForAppCenter();
  ~AddressBookForAppCenter();
  AddressBookForAppCenter(const AddressBookForAppCenter&) = delete;
  AddressBookForAppCenter& operator=(const AddressBookForAppCenter&) = delete;

  void Open();
  CAddressBookDlg* Window() const { return m_window.get(); }

 private:
  std::unique_ptr<AddressBookHost> m_host;
  std::unique_ptr<CAddressBookDlg> m_window;
};
