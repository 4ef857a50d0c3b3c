#pragma once
// The recording stand-in of the file transfer (CallRecorder.h): the offers, answers, progress
// and failures of files and folders that the file transfer takes (routed to it while it lives).

#include "CallRecorder.h"
#include "ConnectionMessages.h"
#include "MainWindowMessages.h"
#include "MessageRoutes.h"
#include "TransferMessages.h"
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
    m_routes.On(kMsgGroupFileNotice, [](WPARAM wParam, std::unique_ptr<FileNoticeRecord>) {
      Record(QStringLiteral("show the notice of a sent file (%1)").arg(wParam));
    });
    m_routes.On(kMsgGroupOfflineFileNotice, [](WPARAM wParam, std::unique_ptr<FileNoticeRecord>) {
      Record(QStringLiteral("show the notice of a sent offline file (%1)").arg(wParam));
    });
    m_routes.On(kMsgGroupFolderNotice, [](WPARAM, std::unique_ptr<FolderNoticeRecord>) {
      Record(u"show the notice of a sent folder");
    });
    RouteProgress(kMsgTransferProgress, u"show the file progress");
    RouteProgress(kMsgOfflineSendProgress, u"show the offline-file progress");
    RouteFailure(kMsgTransferFailed, u"report the failed file");
    RouteFailure(kMsgOfflineSendFailed, u"report the failed offline file");
    RouteFailure(kMsgOfflineReceiveFailed, u"report the failed offline download");
    RouteFailure(kMsgFolderFailed, u"report the failed folder");
    RouteProgress(kMsgFolderProgress, u"show the folder progress");
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"file transfer", what); }
  void RouteFile(const Msg<FileOfferRecord>& message, const char16_t* what) {
    m_routes.On(message, [what](WPARAM wParam, std::unique_ptr<FileOfferRecord>) {
      Record(QString::fromUtf16(what) + QStringLiteral(" (%1)").arg(wParam));
    });
  }
  void RouteFolder(const Msg<FolderOfferRecord>& message, const char16_t* what) {
    m_routes.On(message, [what](WPARAM, std::unique_ptr<FolderOfferRecord>) { Record(what); });
  }
  void RouteProgress(const Msg<TransferProgress>& message, const char16_t* what) {
    m_routes.On(message, [what](WPARAM, std::unique_ptr<TransferProgress> progress) {
      Record(QString::fromUtf16(what) + QStringLiteral(" (%1 %)").arg(progress->percent));
    });
  }
  void RouteFailure(const Msg<TransferFailure>& message, const char16_t* what) {
    m_routes.On(message, [what](WPARAM, std::unique_ptr<TransferFailure> failure) {
      Record(QString::fromUtf16(what) + QStringLiteral(" (%1)").arg(failure->text));
    });
  }

  MessageRouteSet m_routes;
};
