#include "Dialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>

CDialog::CDialog(QWidget* parent, Qt::WindowFlags flags) : CWnd(parent, flags) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
  if (m_loop) return -1;

  // The owner stays disabled while the dialog runs; a disabled window passes that on to its
  // child windows, so the dialog is enabled again explicitly.
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const bool disableOwner = owner && owner->isEnabled();
  if (disableOwner) owner->setEnabled(false);
  setEnabled(true);

  QEventLoop loop;
  m_loop = &loop;
  m_ended = false;
  m_result = IDCANCEL;
  OnInitDialog();
  if (!m_ended) {
    show();
    loop.exec(QEventLoop::DialogExec);
  }
  m_loop = nullptr;
  hide();
  if (disableOwner) owner->setEnabled(true);
  return m_result;
}

bool CDialog::Create() {
  OnInitDialog();
  show();
  return true;
}

void CDialog::EndDialog(INT_PTR result) {
  m_result = result;
  if (m_loop) {
    m_ended = true;
    m_loop->exit();
  }
  // Gone from the screen at once, also while a dialog opened inside this one's run keeps this
  // run from returning.
  hide();
}

void CDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      OnCancel();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnOK();
      break;
    default:
      CWnd::keyPressEvent(event);
  }
}

void CDialog::closeEvent(QCloseEvent* event) {
  // The dialog decides in OnCancel whether and how it closes.
  event->ignore();
  OnCancel();
}
