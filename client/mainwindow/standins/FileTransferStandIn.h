/*
 * Registers a handler for each file and folder message when constructed; from then on an arriving
 * message becomes one line of the call record. The handlers differ by what the message carries: an
 * owned offer or notice record, or two plain numbers. They capture no pointer to this object, and
 * the route set member holds the registrations.
 */
#pragma once
// The recording stand-in of the file transfer (CallRecorder.h): the offers, answers, progress
// and failures of files and folders that the file transfer takes (routed to it while it lives).

#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"
#include "TransferRecords.h"

class FileTransferStandIn final {
 public:
  FileTransferStandIn() {
    RouteFile(kMsgFileRefused, u"close the refused file");
    RouteFile(kMsgFileAccepted, u"start sending the accepted file");
    RouteFile(kMsgFileOffer, u"show the file offer");
    RouteFile(kMsgOfflineFileOffer, u"show the offline-file offer");
    RouteFile(kMsgFileSwitchedOffline, u"switch the file to the offline-file server");
    RouteFolder(kMsgFolderOffer, u"show the folder offer");
    RouteFolder(kMsgFolderRefused, u"close the refused folder");
    RouteFolder(kMsgFolderAccepted, u"start sending the accepted folder");
    // The handler owns the notice record through the unique_ptr, so the record is freed on return
    // although nothing reads it.
    m_routes.On(kMsgGroupFileNotice, [](WPARAM wParam, std::unique_ptr<FileNoticeRecord>) {
      Record(QStringLiteral("show the notice of a sent file (%1)").arg(wParam));
    });
    m_routes.On(kMsgGroupOfflineFileNotice, [](WPARAM wParam, std::unique_ptr<FileNoticeRecord>) {
      Record(QStringLiteral("show the notice of a sent offline file (%1)").arg(wParam));
    });
    m_routes.On(kMsgGroupFolderNotice, [](WPARAM, std::unique_ptr<FolderNoticeRecord>) {
      Record(u"show the notice of a sent folder");
    });
    RouteState(kMsgFileProgress, u"show the file progress");
    RouteState(kMsgOfflineFileProgress, u"show the offline-file progress");
    RouteState(kMsgFileError, u"report the failed file");
    RouteState(kMsgOfflineFileError, u"report the failed offline file");
    RouteState(kMsgOfflineFileState, u"show the offline file's state");
    RouteState(kMsgFolderError, u"report the failed folder");
    RouteState(kMsgFolderProgress, u"show the folder progress");
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"file transfer", what); }
  // The handler keeps only the pointer to the text and reads it when a message arrives, so what
  // must outlive the route; the constructor passes string literals. With wParam 7 an offer is
  // recorded as "show the file offer (7)".
  void RouteFile(const Msg<FileOfferRecord>& message, const char16_t* what) {
    m_routes.On(message, [what](WPARAM wParam, std::unique_ptr<FileOfferRecord>) {
      Record(QString::fromUtf16(what) + QStringLiteral(" (%1)").arg(wParam));
    });
  }
  void RouteFolder(const Msg<FolderOfferRecord>& message, const char16_t* what) {
    // The folder's wParam is left out of the line.
    m_routes.On(message, [what](WPARAM, std::unique_ptr<FolderOfferRecord>) { Record(what); });
  }
  // Progress and failures carry plain numbers.
  void RouteState(UINT message, const char16_t* what) {
    // Nothing is owned or freed here: both parameters are only printed, as in "show the file
    // progress (4, 50)".
    m_routes.On(message, [what](WPARAM wParam, LPARAM lParam) {
      Record(QString::fromUtf16(what) + QStringLiteral(" (%1, %2)").arg(wParam).arg(lParam));
    });
  }

  MessageRouteSet m_routes;
};
