#pragma once
// Where a bookmark's stored address leads, and who opens it outside the program.

#include <QString>
#include <QUrl>

#include <optional>

// The web address of a stored bookmark address: "http://" is put in front of an address
// without a scheme; an http or https address stays as it is. Nothing for an address of any other
// scheme (javascript:, file:, ...) or one that is no web address with a host.
std::optional<QUrl> BookmarkWebAddress(const QString& stored);

// Opens a web address in the user's own browser (the desktop's handler of web addresses).
class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  virtual bool Open(const QUrl& url) = 0;
};

// The desktop's handler, through the shell's allow-list of web schemes.
class DesktopUrlOpener : public IUrlOpener {
 public:
  bool Open(const QUrl& url) override;
};
