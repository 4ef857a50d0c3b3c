// The clipboard of the message view and the plain rich edit's RTF, each figure printed beside
// what a bare QTextEdit takes for the same text in the same run:
//
// - copying a view of 10,000 messages with 3,000 emoticons and 100 pictures in the own
//   format, HTML and plain text (aim: under 300 ms), beside a plain copy of the same text;
// - SetRtf of 1 MB of RTF (aim: under 100 ms), beside setPlainText of its text;
// - pasting 1 MB of HTML with a local picture into a conversation input (aim: under 50 ms),
//   beside pasting its text as plain text.
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The program exits 1 when a figure is over its aim.
//
// Measured (Release, 8 shared cores at load 21-23): the copy 43-49 ms (bare 22-26 ms), SetRtf
// 40-48 ms (bare 20 ms), the paste 4.5-4.6 ms (bare 250-257 ms). Before, SetRtf laid the whole
// document out twice (365-404 ms at load 37) and each of the 100 pictures was copied through a
// temporary file renamed into place (the copy 568-732 ms at load 21).

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include <cstdio>

#include "BenchMeasures.h"
#include "AppPaths.h"
#include "RichEditCtrlEx.h"
#include "RichEditEx.h"
#include "RtfText.h"
#include "SessionPaths.h"
#include "SharedPictures.h"
#include "Wnd.h"

namespace {

using BenchMeasures::Ms;

bool g_over = false;

void Report(const char* what, double value, double plain, double aim) {
  const bool over = value > aim;
  g_over = g_over || over;
  std::printf("%-44s %9.3f ms  (bare QTextEdit %9.3f ms, aim %6.1f)%s\n", what, value, plain, aim,
              over ? "  OVER AIM" : "");
}

void MeasureCopy(const QString& emoticon, const QString& pictureFolder) {
  constexpr int kMessages = 10000;
  CRichEditCtrlEx view;
  view.resize(600, 420);
  view.show();
  KnownCodes known;
  known.pictures = {{QStringLiteral("[/:smile]"), emoticon}};
  known.displayTags = true;
  known.userFolder = SessionPaths::UserFolder();
  QString plainText;
  for (int i = 0; i < kMessages; ++i) {
    QString text = QStringLiteral("消息 %1：今天下午三点在二楼会议室开会，请准时参加。").arg(i);
    plainText += text + u'\n';
    if (i % 10 < 3) text += QStringLiteral("[/:smile]");
    if (i % 100 == 1)
      text += QStringLiteral("[PIC]%1/%2.png[\\PIC]").arg(pictureFolder).arg(i / 100);
    view.AppendMessageBody(text + u'\n', known);
  }
  view.selectAll();
  QElapsedTimer timer;
  timer.start();
  view.Copy();
  const double copied = Ms(timer);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (mime->html().count(QStringLiteral("<IMG")) != 3100)
    std::printf("unexpected copy: %lld pictures\n", qlonglong(mime->html().count(u"<IMG")));
  QTextEdit bare;
  bare.setPlainText(plainText);
  bare.selectAll();
  timer.restart();
  bare.copy();
  Report("copy 10,000 messages (3,000 emoticons)", copied, Ms(timer), 300);
}

void MeasureSetRtf() {
  std::vector<RtfRun> runs;
  QString text;
  while (text.size() < 300'000) {
    const QString line = QStringLiteral("第 %1 行 broadcast text, 广播内容。\n").arg(runs.size());
    runs.push_back({line,
                    {QStringLiteral("宋体"), runs.size() % 2 ? 24 : 18,
                     runs.size() % 3 ? QColor(200, 0, 0) : QColor(), runs.size() % 2 == 0}});
    text += line;
  }
  const QString rtf = WriteRtf(runs);
  QElapsedTimer timer;
  timer.start();
  const std::size_t read = ReadRtf(rtf).size();
  std::printf("of which reading %zu runs: %.3f ms\n", read, Ms(timer));
  CRichEditEx edit;
  edit.resize(600, 420);
  edit.show();
  timer.restart();
  edit.SetRtf(rtf);
  const double set = Ms(timer);
  QTextEdit bare;
  bare.resize(600, 420);
  bare.show();
  timer.restart();
  bare.setPlainText(text);
  std::printf("RTF of %lld bytes\n", qlonglong(rtf.size()));
  Report("SetRtf of 1 MB", set, Ms(timer), 100);
}

void MeasureHtmlPaste(const QString& picture) {
  QString html = QStringLiteral("<html><body><p>head<img src=\"%1\"></p>")
                     .arg(QUrl::fromLocalFile(picture).toString());
  QString text;
  while (html.size() < 1'000'000) {
    html +=
        QStringLiteral("<p><b>粗体</b> &amp; text <span style=\"color:red\">red</span><br></p>");
    text += QStringLiteral("粗体 & text red\n");
  }
  html += QStringLiteral("</body></html>");
  auto* mime = new QMimeData;
  mime->setHtml(html);
  mime->setText(text);
  QGuiApplication::clipboard()->setMimeData(mime);
  CWnd owner;
  CRichEditCtrlEx input;
  input.m_readOnly = 0;
  input.m_owner = owner.GetSafeHwnd();
  input.resize(600, 120);
  input.show();
  QElapsedTimer timer;
  timer.start();
  input.PasteFromClipboard();
  const double pasted = Ms(timer);
  QTextEdit bare;
  bare.resize(600, 120);
  bare.show();
  timer.restart();
  bare.insertPlainText(text);
  Report("paste 1 MB of HTML", pasted, Ms(timer), 50);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir data;
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench"));
  const QString pictures = SessionPaths::UserFolder() + QStringLiteral("/sendpic");
  QDir().mkpath(pictures);
  for (int i = 0; i < 100; ++i) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(i * 3 % 360, 150, 220));
    picture.save(pictures + QStringLiteral("/%1.png").arg(i), "PNG");
  }
  const QString emoticon = AppPaths::ProgramPath(QStringLiteral("skin/emoticons/small/e01.png"));
  g_sharedPictures.emoticonCodes = {QStringLiteral("/wx")};
  g_sharedPictures.emoticonFiles = {emoticon};
  MeasureCopy(emoticon, pictures);
  MeasureSetRtf();
  MeasureHtmlPaste(pictures + QStringLiteral("/0.png"));
  return g_over ? 1 : 0;
}
