// The contact list with an organisation of 50,000 people in 500 departments of the shape of a
// real one (nested up to 5 levels, one of 5,000 people and the others from 1 upward, most of
// them small, long Chinese names), each figure printed beside painting the same screen of rows
// without the tree. A fifth of the people have their own picture in the user folder's avatar
// files (60 by 60 PNG, as the avatar downloads keep them) and a tenth have one that is not
// downloaded yet:
//
// - building the list (500 department rows, 50,000 person rows with their records);
// - scrolling through all of it a screen at a time, painting each screen (aim: every frame
//   under 8 ms);
// - painting one screen at the top, in the middle and at the bottom;
// - expanding and collapsing the department of 5,000, each with the next paint;
// - 100 presence changes, one at a time at random people, at the top, the middle and the
//   bottom (aim: each under 1 ms), then one paint.
//
// Scrolling paints each screen once, as scrolling the program does, in three passes, each
// after the avatar pictures were dropped (so each pass loads them again, as the first scroll
// does). Each frame's wall time is printed with the processor time of the painting thread, the
// page faults and the times the system took the processor away from it during that paint
// (involuntary switches). On a shared machine a frame that was switched out is slow for the
// machine, not for the program; on a shared virtual machine the host can also take the
// processor without the guest counting a switch, and the thread's clock runs on. So the aim
// holds for the processor time each screen takes in every pass (the least of its three), and
// the worst frame of all passes, the worst that kept its processor and the count of frames at
// 8 ms or more are printed beside it. The figures of one fixed screen (top, middle, bottom)
// are the best of 20 paints of it, and a presence change's the best of three.
// The aim is judged on the worst frame of all passes in wall-clock time, as a user sees it,
// printed with its processor time; the least of three passes is printed beside it only to tell
// the program's share from the machine's.
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The program exits 1 when a figure is over its aim.
//
// Measured (Release, 8 shared cores): at load 12-13, 0.72-0.94 ms a frame (rows alone
// 0.29-0.42), the worst screen's least processor time 1.08-1.59 ms; at load 17-19, 1.8-2.3 ms a
// frame, the worst screen 1.40-1.70 ms, while single frames took up to 185-344 ms of wall time
// (763-1,086 of 11,574 frames at 8 ms or more, each slow in one pass only; frames that kept
// their processor and still took 9-16 ms of its time never came back in another pass). At load
// 42-48: 2.4 ms a frame (rows alone 1.3), the worst screen's least processor time 1.9 ms, while
// the worst single frame took 296 ms of wall time with 2.1 ms of processor time, no page fault
// and no switch counted (the host took the processor), and 1,098 of 11,574 frames took 8 ms
// or more; the most processor time of one frame was 15 ms. Most of a frame was the round
// avatars: each picture scaled under an antialiased clip to its circle, whose many short spans
// the raster engine handed to its thread pool (waking threads at every avatar). With the
// round forms kept (RoundPictureCache, one per picture and size, made with a circle mask):
// three runs at load 44, 0.77-0.78 ms a frame (rows alone 0.37-0.42), the worst screen's least
// processor time 0.82-0.89 ms, the most processor time of one frame 1.4-1.6 ms, 1-2 of 11,574
// frames at 8 ms or more, the worst single frame 9.0-10.1 ms of wall time with under 1 ms of
// processor time; before, in three runs at load 10-19: 1.9-2.1 ms a frame, the worst screen
// 1.68-1.75 ms, the most processor time of one frame 3.7-8.3 ms, 26-74 frames at 8 ms or more
// and the worst single frame 14.7-34.4 ms of wall time. One screen painted again: 0.29 ms
// (1.08-1.25 before; rows alone 0.32). On a first scroll what remains is decoding the avatar
// files of the people who have one (about half of a frame) and laying out the two texts of
// each row.
// Judged on the worst wall-clock frame, on the real shape (Release, pinned to 4 processors, 15
// shared cores at load 8-13 with another bench beside it, three runs): 0.75-0.83 ms a frame
// (rows alone 0.41-0.44), 3-27 of 11,574 frames at 8 ms or more, the worst frame 11.0, 13.6
// and 35.0 ms of wall time with 1.04, 1.48 and 2.07 ms of processor time (the last switched
// out once; the worst that kept its processor 25.9 ms with 1.48 ms): the aim of 8 ms is
// MISSED on wall-clock time in every run, its bound the machine's, while the worst screen's
// least processor time is 0.96-1.05 ms and the most processor time of one frame 1.9-11.6 ms.
// Judged, as before, on the least processor time of three passes over departments side by side,
// the same build met the aim in every run.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "AppPaths.h"
#include "AvatarCache.h"
#include "BenchMeasures.h"
#include "Clock.h"
#include "ContactListFunctions.h"
#include "PictureHelpers.h"
#include "SessionPaths.h"
#include "UserFolders.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/UserList.h"
#include "contactviews/trees/UserRowLayout.h"

namespace {

using BenchMeasures::Ms;

constexpr int kDepartments = 500;
constexpr int kPeople = 50000;
constexpr int kBigDepartment = 5000;
constexpr int kDepth = 5;
constexpr int kWidth = 280;
constexpr int kHeight = 600;

QImage Avatar(int seed) {
  QImage image(60, 60, QImage::Format_ARGB32);
  image.fill(QColor::fromHsv((seed * 37) % 360, 160, 200));
  QPainter painter(&image);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRect(18, 10, 24, 24));
  return image;
}

ContactListPictures Pictures() {
  ContactListPictures pictures;
  // The grey forms made once, as the panes make them when they load their pictures.
  for (int i = 0; i < 80; ++i) {
    pictures.colourAvatars.push_back(Avatar(i));
    pictures.greyAvatars.push_back(MakeBitmapGray(pictures.colourAvatars.back()));
  }
  pictures.ringSmall = QImage(120, 40, QImage::Format_ARGB32);
  pictures.ringSmall.fill(Qt::transparent);
  for (int i = 0; i < 6; ++i) {
    QImage cell(16, 16, QImage::Format_ARGB32);
    cell.fill(QColor(120, 120, 120));
    pictures.treeImages.push_back(cell);
  }
  return pictures;
}

// A department of the organisation: its parent (-1 at the top) and its own people.
struct Department {
  int parent = -1;
  int size = 0;
};

int BigDepartment() {
  return kDepartments / 3;
}

// The shape of a real organisation, as the stand-in service's generator makes it: departments
// nested up to kDepth levels (each below an earlier one that leaves it within the depth), one
// of kBigDepartment people and the others log-uniform from 1 upward, most of them small, kPeople
// in all.
std::vector<Department> Organisation(std::mt19937& random) {
  std::vector<Department> shape(kDepartments);
  std::vector<int> level(kDepartments, 1);
  for (int d = 1; d < kDepartments; ++d) {
    int parent = static_cast<int>(random() % static_cast<unsigned>(d));
    while (parent >= 0 && level[static_cast<std::size_t>(parent)] >= kDepth)
      parent = shape[static_cast<std::size_t>(parent)].parent;
    shape[static_cast<std::size_t>(d)].parent = parent;
    level[static_cast<std::size_t>(d)] =
        parent < 0 ? 1 : level[static_cast<std::size_t>(parent)] + 1;
  }
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<double> weights(kDepartments);
  double total = 0;
  for (int d = 1; d < kDepartments; ++d)
    total += weights[static_cast<std::size_t>(d)] =
        std::exp(unit(random) * std::log(double{kBigDepartment}));
  const int big = BigDepartment();
  shape[static_cast<std::size_t>(big)].size = kBigDepartment;
  int placed = kBigDepartment;
  for (int d = 1; d < kDepartments; ++d) {
    if (d == big) continue;
    const int size = std::clamp(
        static_cast<int>(weights[static_cast<std::size_t>(d)] / total * (kPeople - kBigDepartment)),
        1, kBigDepartment);
    shape[static_cast<std::size_t>(d)].size = size;
    placed += size;
  }
  // What the rounding left goes to the first department (the top one, the company's own), what
  // it went over comes off the big one.
  shape[0].size = std::max(0, kPeople - placed);
  shape[static_cast<std::size_t>(big)].size -= std::max(0, placed - kPeople);
  return shape;
}

// Long Chinese names, as a real organisation's departments have.
QString DepartmentName(int d) {
  static const QString names[] = {QStringLiteral("华东区域销售与客户服务中心"),
                                  QStringLiteral("研发中心基础平台软件部"),
                                  QStringLiteral("财务管理部"), QStringLiteral("人力资源部")};
  return names[d % 4] + QString::number(d + 1);
}

QString Name(int i) {
  static const QString given[] = {QStringLiteral("王"),    QStringLiteral("李"),
                                  QStringLiteral("Anna"),  QStringLiteral("张"),
                                  QStringLiteral("Tomás"), QStringLiteral("陈")};
  return given[i % 6] + QString::number(i);
}

// The same screen without the tree: a fill, an avatar and two texts per row.
double PaintRowsAlone(QImage& target, const ContactListPictures& pictures,
                      const std::vector<ContactInfo>& people, int first) {
  QElapsedTimer timer;
  timer.start();
  QPainter painter(&target);
  painter.fillRect(target.rect(), Qt::white);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  for (int y = 0, i = first; y < kHeight && i < static_cast<int>(people.size()); y += 46, ++i) {
    const ContactInfo& info = people[static_cast<std::size_t>(i)];
    const int avatar = info.m_nAvatar == kOwnPictureAvatar ? 0 : info.m_nAvatar;
    painter.drawImage(QRect(26, y + 4, 38, 38),
                      pictures.colourAvatars[static_cast<std::size_t>(avatar)]);
    painter.setPen(QColor(31, 36, 38));
    painter.drawText(QRect(70, y, 160, 46), Qt::AlignVCenter,
                     metrics.elidedText(info.m_strName, Qt::ElideRight, 160));
    painter.setPen(QColor(143, 143, 143));
    painter.drawText(QRect(200, y, 80, 46), Qt::AlignVCenter,
                     metrics.elidedText(info.m_strDescription, Qt::ElideRight, 80));
  }
  return Ms(timer);
}

double Paint(CUserList& list, QImage& target) {
  QElapsedTimer timer;
  timer.start();
  list.viewport()->render(&target);
  return Ms(timer);
}

// One paint with what it cost the thread and what the machine did to it meanwhile.
struct Frame {
  double wallMs = 0;
  double cpuMs = 0;
  long faults = 0;
  long switchedOut = 0;  // involuntary context switches
  int screen = 0;
  int pass = 0;
};

Frame MeasuredPaint(CUserList& list, QImage& target, int screen) {
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  const double cpu = ThreadCpuNs() / 1e6;
  Frame frame;
  frame.wallMs = Paint(list, target);
  frame.cpuMs = ThreadCpuNs() / 1e6 - cpu;
  getrusage(RUSAGE_THREAD, &after);
  frame.faults = (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt);
  frame.switchedOut = after.ru_nivcsw - before.ru_nivcsw;
  frame.screen = screen;
  return frame;
}

void PrintFrame(const char* what, const Frame& frame) {
  std::printf(
      "  %s: screen %d (pass %d), %.3f ms (processor %.3f ms, %ld page faults, switched out "
      "%ld times)\n",
      what, frame.screen, frame.pass, frame.wallMs, frame.cpuMs, frame.faults, frame.switchedOut);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const ContactListPictures pictures = Pictures();
  QTemporaryDir data;
  AppPaths::SetProgramFolder(QStringLiteral(PQ_BINARY_DIR "/Pelquardo"));
  AppPaths::SetDataFolder(data.path());
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  if (!UserFolders::Setup()) {
    std::fprintf(stderr, "contactviews_bench: no user folder\n");
    return 1;
  }
  const QString avatars = UserFolders::UserFolder() + QStringLiteral("/avatar");
  QDir().mkpath(avatars);
  std::vector<ContactInfo> departments(kDepartments);
  std::vector<ContactInfo> people(kPeople);
  std::mt19937 random(7);
  for (int i = 0; i < kPeople; ++i) {
    ContactInfo& info = people[static_cast<std::size_t>(i)];
    info.m_nId = 100000 + i;
    info.m_nType = 2;
    info.m_strName = Name(i);
    info.m_strDescription = i % 3 == 0 ? QStringLiteral("在开会 in a meeting") : QString();
    info.m_nAvatar = static_cast<int>(random() % 80);
    if (i % 5 == 0) {
      info.m_nAvatar = kOwnPictureAvatar;
      Avatar(i).save(avatars + QStringLiteral("/avatar_%1").arg(info.m_nId), "PNG");
    } else if (i % 10 == 1) {
      info.m_nAvatar = kOwnPictureAvatar;
    }
    info.m_nState = i % 4 == 0 ? 2 : 0;
  }

  CUserList list;
  list.m_nRowStyle = 1;
  list.m_bOwnTexts = true;
  list.m_bColourTheme = true;
  list.SetUniformHeights(false);
  list.SetPictures(&pictures);
  list.resize(kWidth, kHeight);
  list.show();
  QImage screen(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

  QElapsedTimer timer;
  timer.start();
  const std::vector<Department> shape = Organisation(random);
  std::vector<HTREEITEM> groups;
  for (int d = 0, next = 0; d < kDepartments; ++d) {
    const Department& unit = shape[static_cast<std::size_t>(d)];
    ContactInfo& department = departments[static_cast<std::size_t>(d)];
    department.m_nId = d + 1;
    department.m_nType = 1;
    department.m_strName = DepartmentName(d);
    const HTREEITEM group = list.InsertItem(
        unit.parent < 0 ? HTREEITEM{} : groups[static_cast<std::size_t>(unit.parent)],
        CTreeItems::kLast, department.m_strName, false);
    list.SetItemContact(&department, group);
    groups.push_back(group);
    for (int k = 0; k < unit.size; ++k) {
      ContactInfo& info = people[static_cast<std::size_t>(next++)];
      const HTREEITEM item = list.InsertItem(group, CTreeItems::kLast, info.m_strName, true);
      list.SetItemContact(&info, item);
    }
  }
  for (const HTREEITEM group : groups)
    list.Expand(group, true);
  const int rows = list.Items().RowCount();
  const double build = Ms(timer);
  std::printf("build: %d rows in %.1f ms\n", rows, build);

  // Scroll through, a screen at a time, each screen painted once; three passes, each with the
  // avatar pictures dropped first, so that every pass loads them again as the first scroll
  // does.
  QScrollBar* bar = list.verticalScrollBar();
  Paint(list, screen);
  constexpr int kPasses = 3;
  std::vector<Frame> scrolled;   // every frame of every pass
  std::vector<Frame> steadiest;  // per screen, the pass that took the least processor time
  double scroll = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    AvatarCache::Instance().Clear();
    bar->setValue(0);
    Paint(list, screen);
    timer.start();
    int at = 0;
    for (int value = 0; value <= bar->maximum(); value += kHeight, ++at) {
      bar->setValue(value);
      Frame frame = MeasuredPaint(list, screen, at);
      frame.pass = pass + 1;
      scrolled.push_back(frame);
      if (pass == 0) {
        steadiest.push_back(frame);
      } else if (frame.cpuMs < steadiest[static_cast<std::size_t>(at)].cpuMs) {
        steadiest[static_cast<std::size_t>(at)] = frame;
      }
    }
    scroll += Ms(timer) / kPasses;
  }
  const int frames = static_cast<int>(steadiest.size());
  QImage alone(screen.size(), QImage::Format_ARGB32_Premultiplied);
  double aloneTotal = 0;
  for (int i = 0; i < frames; ++i) {
    aloneTotal += PaintRowsAlone(alone, pictures, people, (i * 13) % (kPeople - 20));
  }
  const auto slowest = [](const std::vector<Frame>& all, bool keptProcessor) {
    Frame worst;
    for (const Frame& frame : all) {
      if (keptProcessor && frame.switchedOut > 0) continue;
      if (frame.wallMs > worst.wallMs) worst = frame;
    }
    return worst;
  };
  double totalFrames = 0;
  double worstCpu = 0;
  int switchedFrames = 0;
  int over = 0;
  for (const Frame& frame : scrolled) {
    totalFrames += frame.wallMs;
    worstCpu = std::max(worstCpu, frame.cpuMs);
    switchedFrames += frame.switchedOut > 0 ? 1 : 0;
    over += frame.wallMs >= 8.0 ? 1 : 0;
  }
  const Frame worstAll = slowest(scrolled, false);
  const Frame worstKept = slowest(scrolled, true);
  Frame worstSteady;
  for (const Frame& frame : steadiest) {
    if (frame.cpuMs > worstSteady.cpuMs) worstSteady = frame;
  }
  std::printf(
      "scroll through: %d screens in %.1f ms (mean of %d passes), %.3f ms a frame; rows alone "
      "%.3f ms a frame; %d of %zu frames switched out, %d at 8 ms or more\n",
      frames, scroll, kPasses, totalFrames / static_cast<double>(scrolled.size()),
      aloneTotal / frames, switchedFrames, scrolled.size(), over);
  PrintFrame("worst frame (the aim)", worstAll);
  PrintFrame("worst frame that kept its processor", worstKept);
  PrintFrame("worst screen in every pass (its pass of least processor time)", worstSteady);
  std::printf("  most processor time of one frame: %.3f ms\n", worstCpu);
  // The aim holds for the worst frame of all passes in wall-clock time, as a user sees it; its
  // processor time beside it tells whether the program or the machine took it.
  double worstFrame = worstAll.wallMs;

  // One screen at the top, the middle and the bottom.
  for (const auto& [name, value] : {std::pair{"top", 0}, std::pair{"middle", bar->maximum() / 2},
                                    std::pair{"bottom", bar->maximum()}}) {
    bar->setValue(value);
    Paint(list, screen);
    double best = 1e9;
    for (int i = 0; i < 20; ++i)
      best = std::min(best, Paint(list, screen));
    double bestAlone = 1e9;
    for (int i = 0; i < 20; ++i)
      bestAlone = std::min(bestAlone, PaintRowsAlone(alone, pictures, people, 0));
    std::printf("paint one screen at the %s: %.3f ms; rows alone %.3f ms\n", name, best, bestAlone);
    worstFrame = std::max(worstFrame, best);
  }

  // The big department: collapse and expand, each with the next paint.
  const HTREEITEM big = groups[static_cast<std::size_t>(BigDepartment())];
  list.EnsureVisible(big);
  timer.start();
  list.Expand(big, false);
  Paint(list, screen);
  const double collapse = Ms(timer);
  timer.start();
  list.Expand(big, true);
  Paint(list, screen);
  const double expand = Ms(timer);
  std::printf("department of %d: collapse %.3f ms, expand %.3f ms (each with a paint)\n",
              kBigDepartment, collapse, expand);

  // 100 presence changes at random people at the top, in the middle and at the bottom; a
  // change's cost is the best of three measured changes of that person (there and back).
  double worstChange = 0;
  for (const int value : {0, bar->maximum() / 2, bar->maximum()}) {
    bar->setValue(value);
    Paint(list, screen);
    double changes = 0;
    for (int i = 0; i < 100; ++i) {
      const ContactInfo& info = people[static_cast<std::size_t>(random() % kPeople)];
      double best = 1e9;
      for (int k = 0; k < 3; ++k) {
        const CUserList::PresenceChange change{info.m_nId, info.m_nState == 2 ? 0 : 2, 0};
        timer.start();
        list.ApplyPresenceChanges({&change, 1});
        best = std::min(best, Ms(timer));
      }
      worstChange = std::max(worstChange, best);
      changes += best;
    }
    const double after = Paint(list, screen);
    std::printf("100 presence changes at scroll %d: %.4f ms each, then a paint %.3f ms\n", value,
                changes / 100, after);
  }

  const bool ok = worstFrame < 8.0 && worstChange < 1.0;
  std::printf(
      "%s: worst wall-clock frame %.3f ms (aim 8; its processor time %.3f ms), worst presence "
      "change %.4f ms (aim 1)\n",
      ok ? "within the aims" : "OVER THE AIMS", worstFrame, worstAll.cpuMs, worstChange);
  return ok ? 0 : 1;
}
