#pragma once
// The signature editing's host in the program: the main window with its elements, key filter
// and focus, the contact store's own record, the program's message box and the contact panes.
// UI thread.

#include "SignatureHost.h"

class CContactStore;

class MainWindowSignatureHost final : public SignatureHost {
 public:
  explicit MainWindowSignatureHost(CContactStore& store) : m_store(store) {}

  QWidget* Window() override;
  ContactInfo& OwnRecord() override;
  void ShowSignatureElements(bool shown) override;
  void SetSignatureBox(QWidget* box) override;
  void RestoreFocus() override;
  void ShowMessage(const QString& text) override;
  void OwnContactChanged() override;

 private:
  CContactStore& m_store;
};
