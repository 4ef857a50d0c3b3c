// The least window that does what the login window must do before its first paint, started by
// startup_bench beside the empty Qt window and the program (the bound of the cold start):
// - the empty window's QApplication and window of the login window's size;
// - the font configuration read on a worker from the start, as the program reads it, and the
//   login window's texts drawn in its fonts ("宋体" at 14 and 26 pixels): the empty window draws
//   no text and never pays for fontconfig, FreeType and HarfBuzz;
// - the login window's skin pictures decoded from the skin pack on a worker started once the
//   skin is known, and the default avatar (a JPEG) on the window's thread, and drawn;
// - login.db opened keyed and its saved sign-ins read, the key derived on a worker and the
//   engine's ciphers looked up on another, both from the start: the first paint shows the last
//   account signed in (or, in the QR code form, decides from it whether to sign in at once).
// Nothing else: no settings, no instance channel, no update assistant's check, no controls.
// It prints the same lines as the program ("reached <point> at ...", "painted ... at ...") and
// ends at its first paint. Linked with --as-needed, it maps only the libraries it uses.
//
//   startup_bound_window <program folder> <data folder>

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <thread>
#include <vector>

#include "AppPaths.h"
#include "CipherKeys.h"
#include "PackPicturePreload.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "SqliteSettings.h"

namespace {

double Ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void Print(const char* what) {
  std::printf("%s at %.2f ms processor %.1f ms thread %.1f ms\n", what, Ms(CLOCK_MONOTONIC),
              Ms(CLOCK_PROCESS_CPUTIME_ID), Ms(CLOCK_THREAD_CPUTIME_ID));
  std::fflush(stdout);
}

// The pictures of the login window's first paint, in the order it draws them.
const char16_t* const kPictures[] = {u"kiv_login.png",     u"V4_4_Btn_4.png",
                                     u"V4_4_LoginBtn1.png", u"V4_4_CircleBack_1.png",
                                     u"V4_4_LoginBtn4.png", u"V4_4_LoginBtn5.png",
                                     u"V4_4_LoginBtn2.png", u"V4_4_Arror_2.png"};

class BoundWindow : public QWidget {
 public:
  BoundWindow(std::vector<QImage> pictures, QString account)
      : m_pictures(std::move(pictures)), m_account(std::move(account)) {
    m_pictures.emplace_back(AppPaths::ProgramPath(QStringLiteral("skin/header/001.jpg")));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_painted) Print("painted BoundWindow");
    QPainter painter(this);
    int y = 0;
    for (const QImage& picture : m_pictures) {
      painter.drawImage(0, y, picture);
      y += picture.height() / 4;
    }
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(26);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 250, width(), 40), Qt::AlignCenter,
                     m_account.isEmpty() ? QStringLiteral("帐号") : m_account);
    QFont text(QStringLiteral("宋体"));
    text.setPixelSize(14);
    painter.setFont(text);
    painter.drawText(40, 400, QStringLiteral("记住密码"));
    painter.drawText(180, 400, QStringLiteral("自动登录"));
    painter.drawText(QRect(0, 440, width(), 40), Qt::AlignCenter, QStringLiteral("登  录"));
    if (!m_painted) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    m_painted = true;
  }

 private:
  std::vector<QImage> m_pictures;
  QString m_account;
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  Print("reached main");
  if (argc < 3) return 2;
  const QString programFolder = QString::fromLocal8Bit(argv[1]);
  const QString database = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/login.db");
  // As the program does: this thread uses Qt first, so that Qt takes it for the main one (the
  // key's worker reads a file through Qt before the application object exists).
  QThread::currentThread();
  std::jthread fonts([] { FcInit(); });
  std::jthread engine(PrepareDatabaseCiphers);
  std::jthread key([database] { PrepareDatabaseKey(database, SqliteSettings::PassPhrase()); });
  QApplication application(argc, argv);
  Print("reached application");
  AppPaths::SetProgramFolder(programFolder);
  SetSkinFolder(QStringLiteral("default"));
  std::vector<QString> sections;
  for (const char16_t* name : kPictures) sections.push_back(QString::fromUtf16(name));
  PackPicturePreload pictures(std::move(sections), g_strSkinIndexPath, g_strSkinDataPath);
  QString account;
  CSqlite db;
  if (db.Open(database) != 0 ||
      db.ExecuteQuery(QStringLiteral("SELECT account FROM loginuser order by lastlogintime desc")) !=
          0) {
    std::fprintf(stderr, "startup_bound_window: cannot read %s\n", qUtf8Printable(database));
    return 1;
  }
  if (db.NextRow() == 0) account = db.GetText(QStringLiteral("account"));
  db.Finalize();
  Print("reached accounts");
  fonts.join();
  BoundWindow window(pictures.Finished(), account);
  window.resize(309, 587);
  window.show();
  return application.exec();
}
