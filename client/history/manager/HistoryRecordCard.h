#pragma once
// The message manager's record card: the header band of the selected row (participants,
// start and end time, subject), the received-file card of a file transfer and the text of a
// broadcast with the searched words marked. The window owns it, lays its views out and hands
// it the band's value elements, which the window draws; its views are children of the
// window's widget. UI thread.

#include <QString>

#include <cstdint>

#include "HistoryRecords.h"
#include "MsgRecordLayout.h"

class CExControl;
class CRichEditEx;
class CShowFileControl;
class QLineEdit;
class QWidget;

class HistoryRecordCard {
 public:
  // The band's values, elements of the window.
  struct BandValues {
    CExControl& summary;
    CExControl& start;
    CExControl& end;
  };

  HistoryRecordCard(QWidget* window, BandValues values);

  CRichEditEx& BroadcastView() { return *m_broadcastView; }
  CShowFileControl& FileView() { return *m_fileView; }
  QLineEdit& ParticipantsEdit() { return *m_participantsEdit; }

  // The band's participants edit at its place; the file and broadcast views at theirs, the
  // participants shown with the band.
  void PlaceBand(const MsgRecordLayout::Geometry& geometry);
  void PlaceViews(const MsgRecordLayout::Geometry& geometry, bool bandShown);
  // The view a category's records show in: the file card, the broadcast text, else neither.
  void ChooseView(int kind);
  // Whether one of the card's views shows; the one that does, else null.
  QWidget* ShownView() const;

  void ShowHeader(const QString& participants, std::int64_t start, std::int64_t end,
                  const QString& summary);
  void ClearHeader();
  // The file row's card in the one card item of the file view (its band too).
  void ShowFileRecord(const HistoryRecord& record);
  void ClearFile();
  // A system message in its two colours; a broadcast as plain or rich text with every
  // occurrence of the searched words marked, whatever their case (its band too).
  void ShowBroadcastRecord(const HistoryRecord& record, const QString& contentFilter);
  void ClearBroadcast();

 private:
  QWidget* m_window;
  BandValues m_values;
  CRichEditEx* m_broadcastView;
  CShowFileControl* m_fileView;
  QLineEdit* m_participantsEdit;
};
