/*
 * Edits the own signature in a box that is created on first use and then hidden and shown again.
 * BeginSignatureEdit fills it, and BoxFilter turns Enter or a lost focus into SaveSignature. From
 * there the text is dropped as unchanged, parked in m_waiting while signed out, or passed to Send;
 * PresenceChanged later sends a parked text. m_editing makes one editing end in one save, however
 * many events report its end.
 */
#include "SignatureEdit.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QWidget>

#include "ContactInfo.h"
#include "ContactRequests.h"
#include "ContactStore.h"
#include "Log.h"
#include "MainWindowGlobals.h"
#include "PersonalDetailsBody.h"
#include "RichEditEx.h"
#include "SignatureHost.h"
#include "StatementSupport.h"
#include "TransactionIds.h"

// Enter and the loss of the focus end the editing.
class CSignatureEdit::BoxFilter final : public QObject {
 public:
  BoxFilter(CSignatureEdit& edit, QObject* parent) : QObject(parent), m_edit(edit) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Focus loss still goes on to the box, while Enter is swallowed so that it inserts no line
    // break.
    if (event->type() == QEvent::FocusOut) {
      m_edit.SaveSignature();
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_edit.SaveSignature();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CSignatureEdit& m_edit;
};

CSignatureEdit::CSignatureEdit(SignatureHost& host, CContactStore& store)
    : m_host(host), m_store(store) {
  m_store.Subscribe(this);
}

CSignatureEdit::~CSignatureEdit() {
  m_store.Unsubscribe(this);
  // The box belongs to the window and may outlive this object, so the filter, which holds a
  // reference back here, is detached. If the window deleted the box first, the QPointer is null.
  if (m_box) {
    m_host.SetSignatureBox(nullptr);
    m_box->removeEventFilter(m_filter);
  }
}

QString CSignatureEdit::CleanSignature(QString text) {
  // Breaks are deleted without a space in their place: "a", a line break and "b" become "ab".
  text.remove(QStringLiteral("\r\n"));
  text.remove(QChar(u'\t'));
  // What a rich box keeps as breaks of its own.
  text.remove(QChar(u'\n'));
  text.remove(QChar(u'\r'));
  text.remove(QChar(0x2029));
  text.remove(QChar(0x2028));
  return text;
}

void CSignatureEdit::BeginSignatureEdit() {
  QWidget* window = m_host.Window();
  if (!window) return;
  m_host.ShowSignatureElements(false);
  // Also true after a former window has deleted its box; box and filter are then built again.
  if (!m_box) {
    m_box = new CRichEditEx(window);
    m_box->setFrameShape(QFrame::NoFrame);
    m_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_box->setLineWrapMode(QTextEdit::NoWrap);
    m_box->document()->setDocumentMargin(0);
    m_filter = new BoxFilter(*this, m_box);
    m_box->installEventFilter(m_filter);
    QObject::connect(m_box, &QTextEdit::textChanged, m_box, [this] { KeepWithinLimit(); });
    m_host.SetSignatureBox(m_box);
  }
  m_box->m_allowRtfPaste = false;
  m_box->m_useFixedFormat = true;
  const QString face = g_strDefaultFontFace.isEmpty() ? window->font().family()
                                                       : g_strDefaultFontFace;
  m_box->SetTextFont(face, 180, Qt::black);
  m_box->clear();
  m_box->setGeometry(102, 75, window->width() - 185, 13);
  m_box->show();
  const QString& signature = m_host.OwnRecord().m_strDescription;
  if (!signature.isEmpty()) {
    m_box->setPlainText(signature);
    m_box->selectAll();
  }
  m_editing = true;
  m_box->setFocus(Qt::OtherFocusReason);
}

// Cuts from the end, wherever the typing took place: of 64 UTF-16 units the first 60 stay. The
// removal fires textChanged again, and that nested call returns at the length test.
void CSignatureEdit::KeepWithinLimit() {
  const QString text = m_box->toPlainText();
  if (text.size() <= kMaxLength) return;
  QTextCursor cursor(m_box->document());
  cursor.setPosition(kMaxLength);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void CSignatureEdit::SaveSignature() {
  if (!m_editing || !m_box) return;
  // Lowered before hide(), because hiding a focused box sends FocusOut, which comes back here
  // through the filter and would save a second time.
  m_editing = false;
  m_box->hide();
  m_host.ShowSignatureElements(true);
  m_host.RestoreFocus();
  const QString text = CleanSignature(m_box->toPlainText());
  ContactInfo& own = m_host.OwnRecord();
  if (text == own.m_strDescription) {
    // Back to what the server has: a waiting text is given up.
    m_waiting.reset();
    return;
  }
  if (own.m_nState == 0) {
    // A later signed-out edit replaces the waiting text. The own record stays as it was, so
    // reopening the box shows the old signature.
    m_waiting = text;
    return;
  }
  Send(text);
}

bool CSignatureEdit::Send(const QString& text) {
  ContactInfo& own = m_host.OwnRecord();
  const std::vector<std::uint8_t> body = BuildPersonalDetailsBody(NextTransactionId(), own, text);
  // The limit applies to the whole details body, not to the signature alone.
  if (body.size() > kMaxDetailsBytes) {
    m_waiting.reset();
    m_host.ShowMessage(QStringLiteral("个人资料太长，签名未能保存！"));
    return false;
  }
  m_waiting.reset();
  SendPersonalInfo(body);
  // When the write fails, the own record and the views keep the old text, although the request has
  // gone out.
  if (!ExecuteOnPath(MainDatabasePath(), QStringLiteral("UPDATE contact SET description=? where id=?;"),
                     {text, own.m_nId}))
    return false;
  own.m_strDescription = text;
  m_host.OwnContactChanged();
  return true;
}

void CSignatureEdit::PresenceChanged(const PresenceChange& change) {
  if (!m_waiting || change.id != m_host.OwnRecord().m_nId || change.state == 0) return;
  // A copy is needed: Send resets m_waiting before it has finished using its text.
  const QString text = *m_waiting;
  if (text == m_host.OwnRecord().m_strDescription)
    m_waiting.reset();
  else
    Send(text);
}
