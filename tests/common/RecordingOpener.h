#pragma once
// Installs a ShellOpener that records the URLs instead of launching anything.

#include <QFileInfo>
#include <QUrl>

#include <vector>

#include "ShellOpener.h"

class RecordingOpener : public ShellOpener {
 public:
  RecordingOpener() { ShellOpener::Install(this); }
  ~RecordingOpener() override { ShellOpener::Install(nullptr); }

  bool OpenUrl(const QUrl& url) override {
    opened.push_back(url);
    // Local files are refused when refuseFiles is set, as a desktop without an application
    // for them does.
    return !(refuseFiles && url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir());
  }

  std::vector<QUrl> opened;
  bool refuseFiles = false;
};
