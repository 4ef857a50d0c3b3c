#pragma once
// A signed-in user's folders, the generated skin, the message view's stand-ins, a file table
// and a link opener that record, and an owner window that records what the view posts.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

#include "AttachmentReceiver.h"
#include "GeneratedSkin.h"
#include "RecordingViewOwner.h"
#include "ShellOpener.h"
#include "TestSupport.h"
#include "Wnd.h"

class CRichEditCtrlEx;

// The file table: the state of each path (0 when absent).
class RecordingFileTable final : public AttachmentReceiver {
 public:
  int FileState(const QString& path) override {
    const auto found = states.find(path);
    return found == states.end() ? 0 : found->second;
  }
  std::map<QString, int> states;
};

class RecordingOpener final : public ShellOpener {
 public:
  bool OpenUrl(const QUrl& url) override {
    opened.push_back(url.toString());
    return true;
  }
  QStringList opened;
};

// The conversation window a view reports to.
class OwnerWindow final : public CWnd {
 public:
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam = 0;
    bool operator==(const Posted&) const = default;
  };
  std::vector<Posted> posted;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    posted.push_back({message, wParam, lParam});
    return 0;
  }
};

class MessageViewFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // <user folder>/<relative>, a one-colour PNG written there (parent folders made).
  QString UserFile(const QString& relative) const;
  QString WritePicture(const QString& relative, QSize size, const QColor& colour) const;
  // A file of exactly `bytes` bytes that reads as a picture (a PNG padded after its end).
  QString WritePaddedPicture(const QString& relative, qint64 bytes) const;
  // The program folder's skin picture.
  static QString Skin(const QString& name);
  // A showing view of the size, shown on screen.
  std::unique_ptr<CRichEditCtrlEx> MakeView(QSize size = QSize(400, 300)) const;
  // The path each embedded item shows, in text order.
  static QStringList ShownPaths(const CRichEditCtrlEx& view);
  // Types the text with a press and a release per character.
  static void TypeKeys(QWidget* widget, const QString& text);

  ScopedDataFolder m_data;
  GeneratedSkin m_skin;
  RecordingViewOwner m_viewOwner;
  RecordingFileTable m_files;
  RecordingOpener m_opener;
  QString m_userFolder;
};

// Pixels of the image within tolerance of the colour.
int CountPixels(const QImage& image, const QColor& colour, int tolerance = 24);
// Writes the image to build/screenshots/<name>.png.
void SaveViewScreenshot(const QImage& image, const QString& name);
