// The page models of the system settings over a real setup.ini: what each control state writes
// (a table of control states to keys and values), what each page refuses, the key text of a
// pressed key, and the phrase list that is written as it changes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <vector>

#include "BaseSetupModel.h"
#include "ChatSetupModel.h"
#include "FileSetupModel.h"
#include "HotKeyCapture.h"
#include "HotKeySetupModel.h"
#include "ProfileIni.h"
#include "ReplySetupModel.h"
#include "SavedLogins.h"
#include "SoundSetupModel.h"
#include "StartSettings.h"
#include "UserSetup.h"

namespace {

using namespace Qt::StringLiterals;

// The fixture gives each test a fresh folder and a UserSetup whose filePath names setup.ini inside
// it. Tests of saving fill a page model, call its Save with m_setup and then read the file itself,
// one key through Key or the whole content through Keys, so they check what was stored and not
// what the model holds. Tests of loading go the other way: they fill a UserSetup in memory and
// look at the model's fields after Load. Rules that need no file are tested on the models alone.
class PageModels : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so nothing is saved to a path built
    // from a folder that was not created.
    ASSERT_TRUE(m_dir.isValid());
    m_setup.SetFilePath(m_dir.filePath(u"setup.ini"_qs));
  }
  QString Key(const QString& section, const QString& key) const {
    return ProfileIni::GetString(m_setup.filePath, section, key, u"<none>"_qs);
  }
  // Every key of the file, "section/key=value".
  QStringList Keys() const {
    // Read as plain text and not through ProfileIni, so a key that no test thought to ask for
    // shows up as well. A file that was never written gives an empty list.
    QFile file(m_setup.filePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList keys;
    QString section;
    // The section carries over from line to line: "[Tray]" followed by "ntray=5" becomes
    // "Tray/ntray=5".
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
      const QString text = line.trimmed();
      // Dropping two characters from the length removes both brackets: "[Tray]" has 6, so 4 are
      // taken from index 1.
      if (text.startsWith(u'['))
        section = text.mid(1, text.size() - 2);
      else if (!text.isEmpty())
        keys.append(section + u'/' + text);
    }
    return keys;
  }
  QTemporaryDir m_dir;
  UserSetup m_setup;
};

TEST(HotKeyCapture, TurnsAPressedKeyIntoItsTextOrNothing) {
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                              shift = Qt::ShiftModifier;
  // An empty text means the press is no hot key. The rows fix the limits: a letter needs one or
  // two modifiers, a function key needs none but ends at F12, and the names come in the order
  // Ctrl, Shift, Alt whatever order the flags are joined in.
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
  } cases[] = {
      {Qt::Key_Control, ctrl, ""},            // Ctrl alone
      {Qt::Key_Alt, ctrl | alt, ""},          // then Alt
      {Qt::Key_Y, ctrl | alt, "Ctrl+Alt+Y"},  // then Y
      {Qt::Key_Y, {}, ""},                    // a bare letter
      {Qt::Key_F5, {}, "F5"},                 // a bare function key
      {Qt::Key_F12, shift, "Shift+F12"},
      {Qt::Key_Y, ctrl | shift | alt, ""},  // all three modifiers
      {Qt::Key_Q, ctrl | shift, "Ctrl+Shift+Q"},
      {Qt::Key_Q, shift | alt, "Shift+Alt+Q"},
      {Qt::Key_A, alt, "Alt+A"},
      {Qt::Key_5, ctrl, ""},  // digits are not taken
      {Qt::Key_Left, ctrl, ""},
      {Qt::Key_F13, ctrl, ""},
  };
  // QString treats null and empty as equal, so either counts as nothing. The stream stays in hex,
  // so the modifiers are printed in hex too.
  for (const auto& c : cases)
    EXPECT_EQ(CaptureHotKeyText(c.key, c.modifiers), QString::fromLatin1(c.text))
        << std::hex << c.key << " " << c.modifiers.toInt();
}

// Each page's controls in one state, and exactly the keys that state writes.
TEST_F(PageModels, EachPageWritesTheKeysOfItsControls) {
  // The file stays empty because the expected keys hold only its path.
  QFile wave(m_dir.filePath(u"ding.wav"_qs));
  ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
  wave.close();
  const QString wavePath = wave.fileName();
  // The save callback sets up one model and saves it; keys is the full content expected in the
  // file, so an extra key fails the row just as a missing one does.
  struct Case {
    const char* name;
    std::function<void(UserSetup&)> save;
    QStringList keys;
  };
  const std::vector<Case> cases = {
      {"hot keys off",
       [](UserSetup& s) {
         // A custom main key is set on purpose: with useKey off only the switch may be written, so
         // the other hot key entries are left as they were.
         HotKeySetupModel m;
         m.useKey = false;
         m.mainDefault = false;
         m.mainKey = u"Ctrl+Q"_qs;
         m.Save(s);
       },
       {u"BaseSetup/usekey=0"_qs}},
      {"custom main key, default capture key",
       [](UserSetup& s) {
         // useKey and captureDefault keep their initial values, which appear as usekey=1 and
         // ismapdef=1.
         HotKeySetupModel m;
         m.mainDefault = false;
         m.mainKey = u"Ctrl+Shift+Q"_qs;
         m.captureKey = u"Alt+Z"_qs;  // not written: the capture key is the default
         m.Save(s);
       },
       {u"BaseSetup/ismaindef=0"_qs, u"BaseSetup/mainkey=Ctrl+Shift+Q"_qs,
        u"BaseSetup/ismapdef=1"_qs, u"BaseSetup/usekey=1"_qs}},
      {"sounds off",
       [&](UserSetup& s) {
         SoundSetupModel m;
         m.soundOn = false;
         m.messagePath = u"/nowhere.wav"_qs;
         m.Save(s);
       },
       {u"VoiceSetup/isopen=0"_qs}},
      {"online sound on, message sound off",
       [&](UserSetup& s) {
         // A path is written only with its own switch on: the message sound is off, so msgopen=0
         // goes out without its path.
         SoundSetupModel m;
         m.onlineOn = true;
         m.onlinePath = wavePath;
         m.messageOn = false;
         m.messagePath = u"/nowhere.wav"_qs;
         m.Save(s);
       },
       {u"VoiceSetup/onlinepath="_qs + wavePath, u"VoiceSetup/onlineopen=1"_qs,
        u"VoiceSetup/msgopen=0"_qs, u"VoiceSetup/isopen=1"_qs}},
      {"status change off keeps the minutes",
       [](UserSetup& s) {
         // "0" minutes would be refused with autoState on; with it off no minutes key is expected.
         // The phrase list is written even when empty, as ncount=0, nselect=-1 and an empty
         // select.
         ReplySetupModel m;
         m.autoState = false;
         m.minutes = u"0"_qs;
         m.toOffline = true;
         m.autoReply = false;
         m.Save(s);
       },
       {u"ReplaySetup/autostate=0"_qs, u"ReplaySetup/replaytate=0"_qs, u"ReplaySetup/ncancel=1"_qs,
        u"ReplaySetup/leavestate=0"_qs, u"ReplaySetup/select="_qs, u"ReplaySetup/nselect=-1"_qs,
        u"ReplaySetup/ncount=0"_qs}},
      {"reminder off keeps the size",
       [](UserSetup& s) {
         // The saved folder gains a closing slash here, while the next case already ends in one
         // and gets no second. With autoClean off foldersize is left out.
         FileSetupModel m;
         m.folder = u"/data/Recv"_qs;
         m.autoReceive = true;
         m.autoClean = false;
         m.sizeText = u"0"_qs;
         m.Save(s);
       },
       {u"FileSetup/savepath=/data/Recv/"_qs, u"FileSetup/autoreceive=1"_qs,
        u"FileSetup/autoclean=0"_qs}},
      {"reminder on",
       [](UserSetup& s) {
         // autoClean is not set, so this case also fixes that the reminder is on in a new model.
         FileSetupModel m;
         m.folder = u"/data/Recv/"_qs;
         m.sizeText = u"750"_qs;
         m.Save(s);
       },
       {u"FileSetup/savepath=/data/Recv/"_qs, u"FileSetup/autoreceive=0"_qs,
        u"FileSetup/autoclean=1"_qs, u"FileSetup/foldersize=750"_qs}},
      {"chat window",
       [](UserSetup& s) {
         ChatSetupModel m;
         m.popUp = true;
         m.shake = false;
         m.Save(s);
       },
       {u"BaseSetup/pop=1"_qs, u"ChatSetup/shake=0"_qs}},
      {"basic page without a tray choice",
       [](UserSetup& s) {
         // Without a call to ChooseTray only ntray is written; the nselect key appears in the next
         // case, where a choice was made. loginAway gives loginstate=1, its initial value gives 2.
         BaseSetupModel m;
         m.front = false;
         m.loginAway = true;
         m.hideOnClose = false;
         m.trayStyle = 5;  // a stored value no radio shows is written back
         // Save also updates the start settings, which the file does not show; they are checked in
         // the loading test.
         StartSettings start;
         m.Save(s, start, u"alice"_qs, u"digest"_qs);
       },
       {u"BaseSetup/front=0"_qs, u"BaseSetup/autohide=1"_qs, u"BaseSetup/popnewmail=1"_qs,
        u"BaseSetup/ishide=0"_qs, u"BaseSetup/loginstate=1"_qs, u"Tray/ntray=5"_qs}},
      {"basic page with a tray choice",
       [](UserSetup& s) {
         BaseSetupModel m;
         m.ChooseTray(2);
         StartSettings start;
         m.Save(s, start, u"alice"_qs, u"digest"_qs);
       },
       {u"BaseSetup/front=1"_qs, u"BaseSetup/autohide=1"_qs, u"BaseSetup/popnewmail=1"_qs,
        u"BaseSetup/ishide=1"_qs, u"BaseSetup/loginstate=2"_qs, u"Tray/nselect=1"_qs,
        u"Tray/ntray=2"_qs}},
  };
  for (const Case& c : cases) {
    // Without this the keys of earlier cases would stay in the file and break the exact
    // comparison. Only the file is reset: values held in m_setup carry over, so a case must not
    // count on their initial state.
    QFile::remove(m_setup.filePath);
    c.save(m_setup);
    QStringList keys = Keys();
    keys.sort();
    QStringList expected = c.keys;
    // Both lists are sorted since the order in the file does not matter; as they are lists and not
    // sets, a key written twice would still fail.
    expected.sort();
    EXPECT_EQ(keys, expected) << c.name;
  }
}

TEST_F(PageModels, PagesRefuseWhatCannotBeSaved) {
  HotKeySetupModel keys;
  // The comparison needs both defaults off. The steps after it each lift the refusal by a single
  // change, which shows what the rule depends on.
  keys.mainDefault = keys.captureDefault = false;
  keys.mainKey = u"ctrl+alt+q"_qs;
  keys.captureKey = u"Ctrl+Alt+Q"_qs;
  EXPECT_EQ(keys.Refusal(), u"截图热键不可和主窗口热键一样！"_qs);  // equal ignoring case
  keys.useKey = false;
  EXPECT_EQ(keys.Refusal(), QString());  // not checked while off
  keys.useKey = true;
  keys.captureDefault = true;
  EXPECT_EQ(keys.Refusal(), QString());  // a default is not compared
  keys.captureDefault = false;
  keys.mainKey = keys.captureKey = QString();
  EXPECT_EQ(keys.Refusal(), QString());  // two empty keys register nothing

  SoundSetupModel sound;
  sound.onlineOn = true;
  sound.onlinePath = m_dir.filePath(u"missing.wav"_qs);
  EXPECT_EQ(sound.Refusal(), u"文件 "_qs + sound.onlinePath + u" 不存在！"_qs);
  sound.onlinePath = m_dir.path();  // a folder is no sound file
  EXPECT_FALSE(sound.Refusal().isEmpty());
  // With the online sound off, the refusal can only come from the message sound, which a new model
  // has switched on. The two blanks in the text below are those around the empty path.
  sound.onlineOn = false;
  sound.messagePath = QString();  // checked and empty
  EXPECT_EQ(sound.Refusal(), u"文件  不存在！"_qs);
  // The main switch ends all checks, even though the message path is still empty.
  sound.soundOn = false;
  EXPECT_EQ(sound.Refusal(), QString());

  ReplySetupModel reply;
  // Characters other than digits are dropped, then the first three are kept: "1a2" becomes "12"
  // and "12345" becomes "123".
  reply.SetMinutes(u"1a2"_qs);
  EXPECT_EQ(reply.minutes, u"12"_qs);
  reply.SetMinutes(u"12345"_qs);
  EXPECT_EQ(reply.minutes, u"123"_qs);
  // The setter takes "0" because it only filters characters; the range is left to Refusal, which
  // applies only while autoState is on.
  reply.SetMinutes(u"0"_qs);
  EXPECT_EQ(reply.Refusal(), u"请输入大于0的自动切换状态时间！"_qs);
  reply.SetMinutes(QString());
  EXPECT_FALSE(reply.Refusal().isEmpty());
  reply.autoState = false;
  EXPECT_EQ(reply.Refusal(), QString());

  FileSetupModel file;
  file.SetSizeText(u"12ab3"_qs);
  EXPECT_EQ(file.sizeText, u"123"_qs);
  file.SetSizeText(QString());
  EXPECT_EQ(file.SizeRefusal(), u"请输入大于0的文件夹大小！"_qs);
  file.autoClean = false;
  EXPECT_EQ(file.SizeRefusal(), QString());
  // Blanks alone count as no folder, so the result is empty and not a lone slash.
  file.folder = u"  "_qs;
  EXPECT_EQ(file.NormalisedFolder(), QString());
}

TEST_F(PageModels, LoadingShowsWhatTheSettingsHold) {
  // A separate object without a file path: loading is fed from memory, while the saves further
  // down go to m_setup and its still unwritten file.
  UserSetup setup;
  setup.nTray = 5;
  setup.loginState = 1;
  setup.folderSize = 0;
  setup.replayTate = 1;
  // The count limits the list, so the third word is ignored, and the stored selection 7 lies
  // outside the two that remain and becomes -1.
  setup.nCount = 2;
  setup.replyWords = {u"稍后回复"_qs, u"开会中"_qs, u"beyond the count"_qs};
  setup.nSelect = 7;
  BaseSetupModel base;
  StartSettings start;
  start.loginName = u"alice"_qs;
  SavedLogin saved;
  saved.account = u"alice"_qs;
  saved.remember = 1;
  // Alice is named in the start settings and has a remembered login, so the switch is on and can
  // be used. For bob neither holds, and the second Load must also take back what the first one
  // set.
  base.Load(setup, start, u"alice"_qs, {saved});
  EXPECT_EQ(base.trayStyle, 5);
  EXPECT_TRUE(base.loginAway);
  EXPECT_TRUE(base.autoLogin);
  EXPECT_TRUE(base.autoLoginAvailable);
  base.Load(setup, start, u"bob"_qs, {saved});
  EXPECT_FALSE(base.autoLogin);
  EXPECT_FALSE(base.autoLoginAvailable);

  FileSetupModel file;
  file.Load(setup);
  EXPECT_EQ(file.sizeText, QString());  // a size of 0 shows an empty box

  ReplySetupModel reply;
  reply.Load(setup);
  EXPECT_EQ(reply.phrases, QStringList({u"稍后回复"_qs, u"开会中"_qs}));
  EXPECT_EQ(reply.selected, -1);
  EXPECT_TRUE(reply.autoReply);
  // An account that may not send has the auto-reply off, and its stored switch stays.
  reply.sendingDisabled = true;
  // The flag has to be set before Load, which is where the auto-reply is switched off although
  // replayTate is still 1.
  reply.Load(setup);
  EXPECT_FALSE(reply.autoReply);
  reply.Save(m_setup);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"replaytate"_qs), u"<none>"_qs);

  // Unchecking automatic sign-in clears the start settings' user and password.
  base.autoLogin = false;
  // loginName still holds alice from above, so both fields have something to clear.
  start.savedPassword = u"old"_qs;
  base.Save(m_setup, start, u"alice"_qs, u"digest"_qs);
  EXPECT_EQ(start.loginName, QString());
  EXPECT_EQ(start.savedPassword, QString());
  base.autoLogin = true;
  base.Save(m_setup, start, u"alice"_qs, u"digest"_qs);
  EXPECT_EQ(start.loginName, u"alice"_qs);
  EXPECT_EQ(start.savedPassword, u"digest"_qs);
}

// The hidden refusal of temporary sessions sends back what was stored until it is changed.
TEST(ChatSetupModel, TheTemporarySessionChoiceKeepsItsStoredValue) {
  const UserSetup setup;
  // A choice left alone returns the stored number, 0 included. Once it is set, true sends 1 and
  // false sends 2, so 0 can only come from storage.
  const struct {
    int stored;
    std::optional<bool> refuse;  // changed to, or left as loaded
    int sent;
  } cases[] = {{0, std::nullopt, 0}, {1, std::nullopt, 1}, {2, std::nullopt, 2},
               {0, true, 1},         {1, false, 2},        {2, true, 1}};
  for (const auto& c : cases) {
    ChatSetupModel model;
    model.Load(setup, c.stored);
    if (c.refuse) model.refuseTemporary = *c.refuse;
    EXPECT_EQ(model.AllowTempChat(), c.sent) << c.stored;
  }
}

// The phrase list is written at every change; keys beyond the new count stay in the file.
TEST_F(PageModels, ThePhraseListIsWrittenAsItChanges) {
  ReplySetupModel reply;
  reply.AddPhrase(m_setup, u"  开会中  "_qs);
  reply.AddPhrase(m_setup, u"   "_qs);  // blank: not added, the list is written all the same
  reply.AddPhrase(m_setup, u"稍后回复"_qs);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"word0"_qs), u"开会中"_qs);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"word1"_qs), u"稍后回复"_qs);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"ncount"_qs), u"2"_qs);
  // The phrase added last becomes the selected one: index 1 of two, with its text under select.
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"nselect"_qs), u"1"_qs);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"select"_qs), u"稍后回复"_qs);
  // The list in memory must follow the file, since later loads read it from the UserSetup.
  EXPECT_EQ(m_setup.replyWords, QStringList({u"开会中"_qs, u"稍后回复"_qs}));
  // Adding left the second phrase selected, so the first is chosen before it is changed. A phrase
  // holds at most 50 characters: of the 51 given here the last is cut.
  reply.selected = 0;
  reply.ModifySelected(m_setup, QString(51, u'字'));
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"word0"_qs), QString(50, u'字'));
  // Deleting row 0 moves the remaining phrase up to word0, lowers the count to 1 and leaves
  // nothing selected. word1 keeps its old text, which does no harm because ncount limits what is
  // loaded.
  reply.DeleteSelected(m_setup);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"ncount"_qs), u"1"_qs);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"word0"_qs), u"稍后回复"_qs);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"word1"_qs), u"稍后回复"_qs);  // beyond the count, kept
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"nselect"_qs), u"-1"_qs);
  EXPECT_EQ(Key(u"ReplaySetup"_qs, u"select"_qs), QString());
  EXPECT_EQ(m_setup.replyWords, QStringList({u"稍后回复"_qs}));
}

}  // namespace
