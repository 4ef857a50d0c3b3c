#pragma once
// What the editing of the own signature (CSignatureEdit) asks of the main window: the window
// the edit box lies on, the own record, the two elements that show the signature, the key
// filter that lets the space bar reach the box, the focus afterwards, a message to the user,
// and the views of the own contact. UI thread.

#include <QString>

class QWidget;
struct ContactInfo;

class SignatureHost {
 public:
  virtual ~SignatureHost() = default;

  // The main window (the parent of the edit box); null while there is none.
  virtual QWidget* Window() = 0;
  virtual ContactInfo& OwnRecord() = 0;
  // The two elements that show the signature; hidden while the box edits it.
  virtual void ShowSignatureElements(bool shown) = 0;
  // The main window lets the space bar reach this box (null: no box).
  virtual void SetSignatureBox(QWidget* box) = 0;
  // The focus goes back to the main window, unless the search box holds it.
  virtual void RestoreFocus() = 0;
  virtual void ShowMessage(const QString& text) = 0;
  // The own record changed: the panes' entries of the user and the window's header.
  virtual void OwnContactChanged() = 0;
};
