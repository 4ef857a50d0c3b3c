/*
 * Carries out what the signature editing asks of the main window, the contact store and the panes.
 * The main window is looked up on each call, and steps that need it do nothing without it. The
 * editor changes the own record through OwnRecord, and OwnContactChanged then brings the display
 * up to date.
 */
#include "MainWindowSignatureHost.h"

#include "AutomatchRichEdit.h"
#include "ContactPaneCalls.h"
#include "ContactStore.h"
#include "KivDlg.h"
#include "MainPanelElements.h"
#include "ShowMsgBox.h"

QWidget* MainWindowSignatureHost::Window() {
  return CKivDlg::Instance();
}

// This is a reference to the store's record, not a copy: what the caller writes is in the store at
// once.
ContactInfo& MainWindowSignatureHost::OwnRecord() {
  return m_store.OwnRecord();
}

void MainWindowSignatureHost::ShowSignatureElements(bool shown) {
  CKivDlg* window = CKivDlg::Instance();
  if (!window) return;
  window->Element(MainElement::kSignatureEdit).SetVisible(shown);
  window->Element(MainElement::kSignature).SetVisible(shown);
  window->update();
}

void MainWindowSignatureHost::SetSignatureBox(QWidget* box) {
  if (CKivDlg* window = CKivDlg::Instance()) window->SetSignatureBox(box);
}

void MainWindowSignatureHost::RestoreFocus() {
  CKivDlg* window = CKivDlg::Instance();
  // Focus in the search box stays there, so that ending the edit does not interrupt typing a
  // search.
  if (!window || (window->Search().Box() && window->Search().Box()->hasFocus())) return;
  window->RestoreFocus();
}

void MainWindowSignatureHost::ShowMessage(const QString& text) {
  ShowMsgBox(CKivDlg::Instance(), text, 0, QStringLiteral("提示"), 1, 0, 3);
}

void MainWindowSignatureHost::OwnContactChanged() {
  ContactPaneCalls::Current().RefreshContactEntry(
      static_cast<std::uint32_t>(m_store.OwnRecord().m_nId));
  if (CKivDlg* window = CKivDlg::Instance()) window->update();
}
