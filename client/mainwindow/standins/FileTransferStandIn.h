#pragma once
// The recording stand-in of the file transfer (CallRecorder.h).

#include "CallRecorder.h"
#include "FileTransferCalls.h"

class FileTransferStandIn final : public FileTransferCalls {
 public:
  void OnFile(FileEvent event, WPARAM wParam, std::unique_ptr<FileOfferRecord>) override {
    static constexpr const char16_t* kWhat[] = {
        u"close the refused file", u"start sending the accepted file", u"show the file offer",
        u"show the offline-file offer", u"switch the file to the offline-file server"};
    Record(QString::fromUtf16(kWhat[static_cast<int>(event)]) +
           QStringLiteral(" (%1)").arg(wParam));
  }
  void OnFolder(FolderEvent event, std::unique_ptr<FolderOfferRecord>) override {
    static constexpr const char16_t* kWhat[] = {u"show the folder offer",
                                                u"close the refused folder",
                                                u"start sending the accepted folder"};
    Record(QString::fromUtf16(kWhat[static_cast<int>(event)]));
  }
  void OnFileNotice(NoticeEvent event, WPARAM wParam, std::unique_ptr<FileNoticeRecord>) override {
    Record(QStringLiteral("show the notice of a sent %1file (%2)")
               .arg(event == NoticeEvent::OfflineFileSent ? QStringLiteral("offline ") : QString())
               .arg(wParam));
  }
  void OnFolderSentNotice(std::unique_ptr<FolderNoticeRecord>) override {
    Record(u"show the notice of a sent folder");
  }
  void OnTransferState(StateEvent event, WPARAM wParam, LPARAM lParam) override {
    static constexpr const char16_t* kWhat[] = {
        u"show the file progress",        u"show the offline-file progress",
        u"report the failed file",        u"report the failed offline file",
        u"show the offline file's state", u"report the failed folder",
        u"show the folder progress"};
    Record(QString::fromUtf16(kWhat[static_cast<int>(event)]) +
           QStringLiteral(" (%1, %2)").arg(wParam).arg(lParam));
  }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"file transfer", what); }
};
