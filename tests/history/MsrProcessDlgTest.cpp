// The export and import pop-up and the calls the message manager makes: the work runs on a
// worker while the pop-up shows, another account's file is refused before any pop-up, one
// operation at a time, and the result boxes.

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "GeneratedSkin.h"
#include "HistoryKind.h"
#include "HistoryTransfer.h"
#include "HistoryTransferFixture.h"
#include "MsgBoxDlg.h"
#include "MsrProcessDlg.h"
#include "SkinTestSupport.h"
#include "StatementSupport.h"
#include "UserPrompt.h"

using namespace TransferIds;

namespace {

// Holds the work until the test lets it go.
class Gate {
 public:
  // The condition is tested under the lock before sleeping, so an Open() that comes before Wait()
  // is not lost, and a spurious wake-up goes back to sleep.
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
  }
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    // The lock is already released here, so a woken thread can take the mutex at once instead of
    // blocking on it again.
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

// Goes by the dialog objects that exist, not by what is on screen: Qt lists hidden top-level
// widgets too, so a pop-up that was hidden but not destroyed still counts.
bool AnyPopUp() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (dynamic_cast<CMsrProcessDlg*>(widget)) return true;
  }
  return false;
}

// The pixels of the area farther than distance (sum of channel differences) from colour.
int PixelsUnlike(const QImage& image, const QRect& area, const QColor& colour, int distance = 30) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // The comparison binds looser than the additions, so the three differences are summed first
      // and the result adds 0 or 1. Black on the pop-up's paper (255, 253, 215) gives 723, well
      // over 30.
      count += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                   std::abs(pixel.blue() - colour.blue()) >
               distance;
    }
  }
  return count;
}

}  // namespace

class MsrProcessDlgTest : public HistoryTransferFixture {
 protected:
  // Both callbacks set by Answer() capture this fixture, so they have to be gone before it is
  // destroyed.
  void TearDown() override {
    HistoryTransfer::SetFileChooser({});
    SetUserPrompt({});
  }

  // Answers the file dialogs with the paths in turn and records the result boxes.
  void Answer(QStringList paths) {
    // The lambda keeps its own copy of the paths and is mutable so that takeFirst() can use them
    // up. Once they run out it returns an empty string, and the call is still recorded in m_asked.
    HistoryTransfer::SetFileChooser(
        [this, paths](QWidget*, bool save, const QString& name) mutable {
          m_asked << (save ? u"save:"_qs + name : u"open"_qs);
          return paths.isEmpty() ? QString() : paths.takeFirst();
        });
    SetUserPrompt([this](QWidget*, const QString& text, const QString& caption, int) {
      m_boxes << caption + u'|' + text;
      // Stays true once set, so one check at the end of a test covers every box shown before it.
      m_popUpAtBox = m_popUpAtBox || AnyPopUp();
      if (m_duringBox) m_duringBox();
      return 1;
    });
  }

  GeneratedSkin m_skin;
  QStringList m_asked;
  QStringList m_boxes;
  bool m_popUpAtBox = false;
  std::function<void()> m_duringBox;
};

TEST_F(MsrProcessDlgTest, ThePopUpShowsWhileItsWorkerRunsAndEndsWithIt) {
  const struct {
    int mode;
    const char* label;
    const char* screenshot;
  } modes[] = {{CMsrProcessDlg::kExport, "正在导出...", "msr-process-export"},
               {CMsrProcessDlg::kImport, "正在导入...", "msr-process-import"}};
  for (const auto& item : modes) {
    Gate gate;
    std::atomic<bool> onWorker{false};
    const std::thread::id ui = std::this_thread::get_id();
    // The work blocks on the gate, so DoModal() cannot return until the poll below has looked at
    // the pop-up. The gate and the flag are declared first and therefore outlive the pop-up that
    // refers to them.
    CMsrProcessDlg popUp(nullptr, item.mode, QPoint(400, 300), [&] {
      onWorker = std::this_thread::get_id() != ui;
      gate.Wait();
      return TransferOutcome{true, 42, 0, {}};
    });
    QImage face;
    bool stayed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &popUp, [&] {
      // Skips ticks from before the worker has begun, and those after the picture is taken, so the
      // sequence is not repeated once it has finished.
      if (!popUp.WorkStarted() || !face.isNull()) return;
      // The gate is still shut here, so the work cannot have ended the pop-up: if it is still
      // visible after both attempts, it ignored them.
      PressKey(&popUp, Qt::Key_Escape);
      popUp.close();
      ProcessEvents();
      stayed = popUp.isVisible();
      face = Grab(&popUp);
      // Comes after the picture, because the pop-up may close as soon as the work returns.
      gate.Open();
    });
    poll.start(5);
    // The poll timer fires inside the event loop of this call, so it must be started beforehand.
    EXPECT_EQ(popUp.DoModal(), 1);
    poll.stop();
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(stayed) << "Escape or the close button ended the pop-up";
    EXPECT_EQ(popUp.Outcome().rows, 42);
    EXPECT_EQ(popUp.LabelText(), QString::fromUtf8(item.label));
    // The pop-up is centred on the given point: 400 - 130 / 2 = 335 and 300 - 32 / 2 = 284.
    EXPECT_EQ(popUp.geometry(), QRect(335, 284, 130, 32));
    ASSERT_EQ(face.size(), QSize(130, 32));
    SaveScreenshot(face, QString::fromLatin1(item.screenshot));
    EXPECT_EQ(face.pixelColor(0, 0), QColor(237, 237, 237));
    EXPECT_EQ(face.pixelColor(126, 28), QColor(255, 253, 215));
    EXPECT_TRUE(HasInk(face, QRect(40, 8, 80, 22), Qt::black, QColor(255, 253, 215)));
    EXPECT_GT(PixelsUnlike(face, QRect(18, 8, 16, 16), QColor(255, 253, 215)), 10) << "no spinner";
  }
}

TEST_F(MsrProcessDlgTest, AnotherAccountsFileIsRefusedBeforeAnyPopUp) {
  const QString path = CraftFile(u"mallory.msr"_qs, HistoryKind::kSingle, kOwn, u"m@x.y"_qs);
  Answer({path});
  const std::int64_t before = Count(u"singlelog"_qs);
  EXPECT_FALSE(HistoryTransfer::Import({{}, kOwn, kAccount}, nullptr, {}).has_value());
  EXPECT_EQ(m_boxes, QStringList{u"提示|导入失败，打开文件失败！"_qs});
  EXPECT_FALSE(m_popUpAtBox);
  EXPECT_EQ(Count(u"singlelog"_qs), before);
  // A refusal must leave the busy state clear, or the next export or import would be turned away.
  EXPECT_FALSE(HistoryTransfer::IsBusy());
}

TEST_F(MsrProcessDlgTest, ExportAndImportThroughTheManagersCalls) {
  const QString msr = Folder() + u"/Bob.MSR"_qs;
  const QString text = Folder() + u"/Bob.TXT"_qs;
  // One path for each chooser in call order: first export, second export, import. The import tried
  // inside the first result box takes none, since it is refused before it asks for a file; m_asked
  // confirms this with three entries.
  Answer({msr, text, msr});
  ExportRequest request;
  request.kind = HistoryKind::kSingle;
  request.byPartner = true;
  request.nodeId = kBob;
  request.ownId = kOwn;
  request.account = kAccount;
  request.ownName = u"Alice"_qs;
  // While the result box shows, a second operation does not start.
  bool secondRefused = false;
  m_duringBox = [&] {
    // The operation still counts as busy while its result box is open, so the nested import must
    // come back without a value.
    secondRefused = HistoryTransfer::IsBusy() &&
                    !HistoryTransfer::Import({{}, kOwn, kAccount}, nullptr, {}).has_value();
  };
  const std::optional<TransferOutcome> exported =
      HistoryTransfer::Export(request, u"与 Bob 的聊天记录"_qs, nullptr, QPoint(300, 300));
  ASSERT_TRUE(exported.has_value());
  EXPECT_EQ(exported->rows, 5);
  EXPECT_TRUE(secondRefused);
  // The later boxes must not start the nested import again.
  m_duringBox = {};
  ASSERT_TRUE(HistoryTransfer::Export(request, u"与 Bob 的聊天记录"_qs, nullptr, {}).has_value());
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // FF FE is the little-endian UTF-16 byte order mark, which shows that the second path produced
  // text although the request was the same.
  EXPECT_TRUE(file.read(2) == "\xff\xfe");

  // Bob's rows go in both directions, so the import has to put back the five that were exported.
  Exec(u"DELETE FROM singlelog WHERE sender=? OR recver=?"_qs, {kBob, kBob});
  const std::optional<TransferOutcome> imported =
      HistoryTransfer::Import({{}, kOwn, kAccount}, nullptr, {});
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(imported->rows, 5);
  EXPECT_EQ(m_asked,
            (QStringList{u"save:与 Bob 的聊天记录"_qs, u"save:与 Bob 的聊天记录"_qs, u"open"_qs}));
  EXPECT_EQ(m_boxes,
            (QStringList{u"提示|成功导出到 %1"_qs.arg(msr), u"提示|成功导出到 %1 "_qs.arg(text),
                         u"提示|导入成功，共导入5条记录！"_qs}));
  EXPECT_FALSE(m_popUpAtBox);
}

TEST_F(MsrProcessDlgTest, ResultBoxes) {
  const struct {
    QString text;
    const char* screenshot;
  } boxes[] = {
      {u"成功导出到 /home/alice/与 Bob 的聊天记录.msr"_qs, "msr-result-exported"},
      {u"导入成功，共导入1234条记录！"_qs, "msr-result-imported"},
      {u"导入失败，打开文件失败！"_qs, "msr-result-refused"},
      {u"/home/alice/多人会话记录.msr 导出失败！已写入0条记录。"_qs, "msr-result-failed"},
  };
  for (const auto& item : boxes) {
    CMsgBoxDlg box(nullptr, item.text, u"提示"_qs, 0, true);
    QImage face;
    // The zero timer fires once DoModal() runs its event loop. It must call EndDialog(), or the
    // modal call would never return.
    QTimer::singleShot(0, &box, [&] {
      ShowActive(&box);
      ProcessEvents();
      face = Grab(&box);
      box.EndDialog(1);
    });
    box.DoModal();
    // A null picture means the timer never ran, and the pixel checks below would have nothing to
    // read.
    ASSERT_FALSE(face.isNull());
    SaveScreenshot(face, QString::fromLatin1(item.screenshot));
    EXPECT_EQ(box.m_strText, item.text);
    // The text was drawn: dark pixels in the box.
    EXPECT_GT(PixelsUnlike(face, face.rect().adjusted(0, 40, 0, -50), Qt::white, 160), 40);
  }
}
