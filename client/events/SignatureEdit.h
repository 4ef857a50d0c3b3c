#pragma once
// The own signature edited in place on the main window: a click on the signature opens a
// one-line box over it (the current text selected whole, at most 60 characters); Enter or the
// box losing the focus saves. Saving drops line breaks and tabs; an unchanged text sends
// nothing. Signed in, the personal details go to the server (request 11) first, then the
// contact row and the own record take the text; signed out, the text waits and goes after
// the next sign-in (the own presence becoming online or away). Details above 8,192 bytes are
// refused with a message. UI thread.

#include <QPointer>
#include <QString>

#include <optional>

#include "ContactStoreListener.h"
#include "RichEditEx.h"

class CContactStore;
class QEvent;
class QObject;
class SignatureHost;

class CSignatureEdit final : public ContactStoreListener {
 public:
  CSignatureEdit(SignatureHost& host, CContactStore& store);
  ~CSignatureEdit() override;
  CSignatureEdit(const CSignatureEdit&) = delete;
  CSignatureEdit& operator=(const CSignatureEdit&) = delete;

  static constexpr int kMaxLength = 60;
  static constexpr std::size_t kMaxDetailsBytes = 8192;

  void BeginSignatureEdit();
  // Ends the editing and saves the text; nothing while the box is not editing.
  void SaveSignature();
  // The text of the box as it is saved: without line breaks and tabs.
  static QString CleanSignature(QString text);

  bool Editing() const { return m_editing; }
  CRichEditEx* Box() const { return m_box; }
  // The text edited while signed out that waits for the next sign-in.
  const std::optional<QString>& Waiting() const { return m_waiting; }

  // ContactStoreListener: the own presence after a sign-in sends a waiting text.
  void PresenceChanged(const PresenceChange& change) override;

 private:
  class BoxFilter;
  // Sends the details with the text and stores it; false when refused or not stored.
  bool Send(const QString& text);
  void KeepWithinLimit();

  SignatureHost& m_host;
  CContactStore& m_store;
  QPointer<CRichEditEx> m_box;
  BoxFilter* m_filter = nullptr;  // owned by the box
  bool m_editing = false;
  std::optional<QString> m_waiting;
};
