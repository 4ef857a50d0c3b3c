/*
 * Passes a window's emoticon requests to the one picker that CImageDlg::Picker returns, and does
 * without it when that is null. OnOwnerClick ties the calls together: m_bPicked decides whether a
 * click shows the picker or hands over the selection read through the two getters. m_bOpen keeps
 * Show from running twice.
 */
#include "ImagePicker.h"

#include <QWidget>

#include "ImageDlg.h"

CImagePicker::~CImagePicker() {
  if (CImageDlg* picker = CImageDlg::Picker()) picker->Forget(this);
}

void CImagePicker::Show(int x, int y) {
  if (m_bOpen) return;
  if (CImageDlg* picker = CImageDlg::Picker()) picker->ShowFor(this, x, y);
  m_bOpen = true;
}

QString CImagePicker::GetSelectedFile() const {
  const CImageDlg* picker = CImageDlg::Picker();
  return picker ? picker->SelectedFile() : QString();
}

QString CImagePicker::GetSelectedCode() const {
  const CImageDlg* picker = CImageDlg::Picker();
  return picker ? picker->SelectedCode() : QString();
}

std::optional<EmoticonPick> CImagePicker::OnOwnerClick(QWidget* opener, const QRect& element,
                                                       bool systemOnly) {
  m_pOpener = opener;
  const bool created = CImageDlg::Picker() == nullptr;
  if (created) CImageDlg::Open(this, element.left(), element.top(), opener);
  CImageDlg::SetSystemOnly(systemOnly);
  if (!m_bPicked) {
    // The new picker shows itself already; an existing one is shown for this handle.
    if (created) {
      m_bOpen = true;
    } else {
      Show(element.left(), element.top());
    }
    return std::nullopt;
  }
  // Cleared before the pick is returned, so the next click shows the picker instead of delivering
  // this pick again.
  m_bPicked = false;
  EmoticonPick pick{m_bSystem, GetSelectedFile(), m_bSystem ? GetSelectedCode() : QString()};
  return pick;
}
