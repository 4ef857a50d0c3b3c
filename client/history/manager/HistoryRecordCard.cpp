/*
 * Fills the header band and two alternative views, a file card and a broadcast text, from history
 * records. ChooseView picks the view by kind, while ShowFileRecord and ShowBroadcastRecord fill it
 * and can write the band through ShowHeader. The participants sit in an edit widget of their own,
 * but the times and summary are elements drawn by the window, so header changes end with an update
 * of the window. Geometry comes from the caller through PlaceBand and PlaceViews.
 */
#include "HistoryRecordCard.h"

#include <QTextCursor>

#include <memory>

#include "ExControl.h"
#include "ExEdit.h"
#include "FileLogItemData.h"
#include "HistoryKind.h"
#include "HistoryListModel.h"
#include "RichEditEx.h"
#include "ShowFileControl.h"
#include "TextColours.h"

using namespace HistoryKind;

HistoryRecordCard::HistoryRecordCard(QWidget* window, BandValues values)
    : m_window(window),
      m_values(values),
      m_broadcastView(new CRichEditEx(window)),
      m_fileView(new CShowFileControl(window)),
      m_participantsEdit(new CExEdit(window)) {
  m_broadcastView->setReadOnly(true);
  m_participantsEdit->setReadOnly(true);
  // The window draws the band; the participants are written in the face and size of the
  // band's other values.
  m_participantsEdit->setFrame(false);
  m_participantsEdit->setFont(MsgRecordLayout::SongFont(12));
}

void HistoryRecordCard::PlaceBand(const MsgRecordLayout::Geometry& geometry) {
  m_participantsEdit->setGeometry(geometry.participantsEdit);
}

void HistoryRecordCard::PlaceViews(const MsgRecordLayout::Geometry& geometry, bool bandShown) {
  m_broadcastView->setGeometry(geometry.broadcastView);
  m_fileView->setGeometry(geometry.fileView);
  // Only the participants widget is toggled here; the views' visibility is left to ChooseView.
  m_participantsEdit->setVisible(bandShown);
}

// A kind other than these two hides both views, and ShownView then returns null.
void HistoryRecordCard::ChooseView(int kind) {
  m_fileView->setVisible(kind == kFile);
  m_broadcastView->setVisible(kind == kBroadcast);
}

QWidget* HistoryRecordCard::ShownView() const {
  // Qt's isVisible is also false while a parent is hidden, so the result is null until the window
  // itself is on screen.
  if (m_fileView->isVisible()) return m_fileView;
  if (m_broadcastView->isVisible()) return m_broadcastView;
  return nullptr;
}

void HistoryRecordCard::ShowHeader(const QString& participants, std::int64_t start,
                                   std::int64_t end, const QString& summary) {
  m_participantsEdit->setText(participants);
  m_values.start.SetText(HistoryListModel::TimeText(start));
  m_values.end.SetText(HistoryListModel::TimeText(end));
  m_values.summary.SetText(summary);
  m_window->update();
}

void HistoryRecordCard::ClearHeader() {
  m_participantsEdit->setText({});
  for (CExControl* value : {&m_values.start, &m_values.end, &m_values.summary})
    value->SetText({});
  m_window->update();
}

void HistoryRecordCard::ShowFileRecord(const HistoryRecord& record) {
  auto card = std::make_unique<FileLogItemData>();
  card->fileId = record.fileId;
  // The last part after a '/' is the name: "a/b/c.txt" gives "c.txt", and a path without '/' is
  // kept whole.
  card->fileName = record.path.section(u'/', -1);
  card->fileSize = card->shownSize = record.fileSize;
  card->fullPath = record.path;
  HTREEITEM item = m_fileView->GetRootItem();
  // The root item is reused when there is one, so a new record replaces the card shown and doesn't
  // add a second.
  if (item == HTREEITEM{}) item = m_fileView->InsertFirstItem();
  m_fileView->SetItemRecord(item, std::move(card));
  // A file record has one moment, so the start and end fields both show firstTime.
  ShowHeader(record.names, record.firstTime, record.firstTime, record.summary);
}

void HistoryRecordCard::ClearFile() {
  m_fileView->DeleteAllItems();
}

void HistoryRecordCard::ShowBroadcastRecord(const HistoryRecord& record,
                                            const QString& contentFilter) {
  m_broadcastView->show();
  m_broadcastView->clear();
  if (record.names.startsWith(u"系统; ")) {
    // The first line gets its own colour and keeps its line break: "AB\r\nCD" splits at 2 into
    // "AB\r\n" and "CD". Content without a break counts entirely as first line.
    const qsizetype split = record.content.indexOf(u"\r\n");
    const QString first = split < 0 ? record.content : record.content.left(split + 2);
    const QString rest = split < 0 ? QString() : record.content.mid(split + 2);
    QTextCursor cursor(m_broadcastView->document());
    QTextCharFormat format;
    format.setForeground(QColor(255, 102, 0));
    cursor.insertText(first, format);
    format.setForeground(ColorFromRef(kSecondaryTextColor));
    cursor.insertText(rest, format);
  } else {
    // The style is compared as a whole string. An exact match means the content is plain text; any
    // other style has it loaded as RTF.
    if (record.style == u"0,0,0,0,200,0,宋体") {
      m_broadcastView->setPlainText(record.content);
    } else {
      m_broadcastView->SetRtf(record.content);
      // The cursor must be at the end for the line break to follow the content and not land inside
      // it.
      m_broadcastView->moveCursor(QTextCursor::End);
      m_broadcastView->insertPlainText(QStringLiteral("\n"));
    }
    ShowHeader(record.names, record.firstTime, record.firstTime, record.summary);
    // An empty filter would match at every position, so it is kept out of the search.
    if (!contentFilter.isEmpty()) {
      // Every occurrence of the filter (overlapping ones too), whatever the case.
      const QString filter = contentFilter.toLower();
      // The search runs on the text the view holds, not on record.content, because RTF markup
      // would shift the offsets used as cursor positions.
      const QString text = m_broadcastView->toPlainText().toLower();
      QList<QTextEdit::ExtraSelection> marks;
      // Moving on by one character finds overlaps: "aa" in "aaa" is marked at 0 and at 1.
      for (qsizetype at = text.indexOf(filter); at >= 0; at = text.indexOf(filter, at + 1)) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_broadcastView->document());
        mark.cursor.setPosition(static_cast<int>(at));
        mark.cursor.setPosition(static_cast<int>(at + filter.size()), QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(255, 255, 0));
        mark.format.setForeground(Qt::black);
        marks.append(mark);
      }
      // Extra selections are painted over the text, so the document itself keeps its formatting.
      m_broadcastView->setExtraSelections(marks);
    }
  }
  // Filling the view can leave the cursor at the end; moving it back makes the broadcast open at
  // its top.
  m_broadcastView->moveCursor(QTextCursor::Start);
}

void HistoryRecordCard::ClearBroadcast() {
  m_broadcastView->clear();
}
