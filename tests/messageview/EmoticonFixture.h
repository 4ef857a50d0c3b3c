#pragma once
// The emoticon windows' test ground: a signed-in user whose two emoticon files the test
// writes, a file chooser that answers from a script, message boxes answered as they show
// (their texts kept), and the picker and manager gone after each test.

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <deque>

#include "MessageViewFixture.h"
#include "PictureFileDialogs.h"

class ScriptedFileDialogs final : public PictureFileDialogs {
 public:
  ScriptedFileDialogs() { Register(this); }
  ~ScriptedFileDialogs() override { Register(nullptr); }
  QStringList ChooseOpenFiles(QWidget*, const QString& filter, bool multiple) override;
  QString ChooseSavePath(QWidget*, const QString& proposed, const QString& filter,
                         const QString& defaultSuffix) override;

  std::deque<QStringList> openAnswers;  // an empty list: cancelled
  std::deque<QString> saveAnswers;
  struct Asked {
    QString proposed;
    QString filter;
    QString suffix;
    bool multiple = false;
  };
  std::vector<Asked> asked;
};

// Ends every message box that shows with 1 and keeps its text.
class MessageBoxAnswers final : public QObject {
 public:
  MessageBoxAnswers();
  ~MessageBoxAnswers() override;
  QStringList texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class EmoticonFixture : public MessageViewFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The user's system file with count entries over the generated faces (e01 ... e56 in
  // turn), codes "[/:cN]" and names "nN".
  void WriteSystemSet(int count) const;
  // count custom pictures (10 x 10, one colour each) and the custom file naming them,
  // shortcuts "/sN", names "customN".
  void WriteCustomSet(int count) const;
  QString CustomFolder() const { return UserFile(QStringLiteral("customemos/")); }

  ScriptedFileDialogs m_dialogs;
  MessageBoxAnswers m_boxes;
};

// The colour of custom picture number index.
QColor CustomColour(int index);
