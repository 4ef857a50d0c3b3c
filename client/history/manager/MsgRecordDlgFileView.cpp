// The message manager's file record view: the received-file card of the selected file row.
// Apart from the rest of the window, since the card's tree and the history's node records
// each have their own item data type.

#include "FileLogItemData.h"
#include "MsgRecordDlg.h"
#include "ShowFileControl.h"

void CMsgRecordDlg::CreateFileView() {
  m_fileView = new CShowFileControl(this);
}

QWidget& CMsgRecordDlg::FileViewWidget() const {
  return *m_fileView;
}

void CMsgRecordDlg::ClearFileView() {
  m_fileView->DeleteAllItems();
}

void CMsgRecordDlg::ShowFileRecord(const HistoryRecord& record) {
  auto card = std::make_unique<FileLogItemData>();
  card->fileId = record.fileId;
  card->fileName = record.path.section(u'/', -1);
  card->fileSize = card->shownSize = record.fileSize;
  card->fullPath = record.path;
  HTREEITEM item = m_fileView->GetRootItem();
  if (item == HTREEITEM{}) item = m_fileView->InsertFirstItem();
  m_fileView->SetItemRecord(item, std::move(card));
  ShowRecordHeader(record.names, record.firstTime, record.firstTime, record.summary, false);
}
