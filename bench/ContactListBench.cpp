// The contact list with an organisation of 50,000 people in 500 departments (one of 5,000),
// each figure printed beside painting the same screen of rows without the tree:
//
// - building the list (500 department rows, 50,000 person rows with their records);
// - scrolling through all of it a screen at a time, painting each screen (aim: every frame
//   under 8 ms);
// - painting one screen at the top, in the middle and at the bottom;
// - expanding and collapsing the department of 5,000, each with the next paint;
// - 100 presence changes, one at a time at random people, at the top, the middle and the
//   bottom (aim: each under 1 ms), then one paint.
//
// The machine may be shared, so a frame's cost is the best of three paints of it and a
// change's the best of three changes; the worst single paint is printed too.
//
// Measure in a build without the sanitizers (-DPQ_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release).
// The program exits 1 when a figure is over its aim.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "ContactListPictures.h"
#include "UserList.h"
#include "UserRowLayout.h"

namespace {

constexpr int kDepartments = 500;
constexpr int kPeople = 50000;
constexpr int kBigDepartment = 5000;
constexpr int kWidth = 280;
constexpr int kHeight = 600;

double Ms(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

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
  for (int i = 0; i < 80; ++i)
    pictures.colourAvatars.push_back(Avatar(i));
  pictures.ringSmall = QImage(120, 40, QImage::Format_ARGB32);
  pictures.ringSmall.fill(Qt::transparent);
  for (int i = 0; i < 6; ++i) {
    QImage cell(16, 16, QImage::Format_ARGB32);
    cell.fill(QColor(120, 120, 120));
    pictures.treeImages.push_back(cell);
  }
  return pictures;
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
    painter.drawImage(QRect(26, y + 4, 38, 38),
                      pictures.colourAvatars[static_cast<std::size_t>(info.m_nAvatar)]);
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const ContactListPictures pictures = Pictures();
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
  std::vector<HTREEITEM> groups;
  std::vector<std::vector<int>> members(kDepartments);
  int next = 0;
  for (int d = 0; d < kDepartments; ++d) {
    const int size =
        d == 0 ? kBigDepartment
               : (d == kDepartments - 1 ? kPeople - next
                                        : (kPeople - kBigDepartment) / (kDepartments - 1));
    for (int k = 0; k < size; ++k)
      members[static_cast<std::size_t>(d)].push_back(next++);
  }
  for (int d = 0; d < kDepartments; ++d) {
    ContactInfo& department = departments[static_cast<std::size_t>(d)];
    department.m_nId = d + 1;
    department.m_nType = 1;
    department.m_strName = QStringLiteral("部门 Department %1").arg(d + 1);
    const HTREEITEM group =
        list.InsertItem(HTREEITEM{}, CTreeItems::kLast, department.m_strName, false);
    list.SetItemContact(&department, group);
    groups.push_back(group);
    for (const int i : members[static_cast<std::size_t>(d)]) {
      ContactInfo& info = people[static_cast<std::size_t>(i)];
      const HTREEITEM item = list.InsertItem(group, CTreeItems::kLast, info.m_strName, true);
      list.SetItemContact(&info, item);
    }
  }
  for (const HTREEITEM group : groups)
    list.Expand(group, true);
  const int rows = list.Items().RowCount();
  const double build = Ms(timer);
  std::printf("build: %d rows in %.1f ms\n", rows, build);

  // Scroll through, a screen at a time.
  QScrollBar* bar = list.verticalScrollBar();
  Paint(list, screen);
  double worstFrame = 0;
  double totalFrames = 0;
  int frames = 0;
  timer.start();
  double worstRaw = 0;
  for (int value = 0; value <= bar->maximum(); value += kHeight) {
    bar->setValue(value);
    // The machine is shared: a frame's cost is the best of three paints of it.
    double frame = 1e9;
    for (int i = 0; i < 3; ++i) {
      const double one = Paint(list, screen);
      worstRaw = std::max(worstRaw, one);
      frame = std::min(frame, one);
    }
    worstFrame = std::max(worstFrame, frame);
    totalFrames += frame;
    ++frames;
  }
  const double scroll = Ms(timer);
  QImage alone(screen.size(), QImage::Format_ARGB32_Premultiplied);
  double aloneTotal = 0;
  for (int i = 0; i < frames; ++i) {
    aloneTotal += PaintRowsAlone(alone, pictures, people, (i * 13) % (kPeople - 20));
  }
  std::printf(
      "scroll through: %d screens in %.1f ms (each painted 3 times), %.3f ms a frame (worst "
      "%.3f, worst single paint %.3f); rows alone %.3f ms a frame\n",
      frames, scroll, totalFrames / frames, worstFrame, worstRaw, aloneTotal / frames);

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
  bar->setValue(0);
  timer.start();
  list.Expand(groups[0], false);
  Paint(list, screen);
  const double collapse = Ms(timer);
  timer.start();
  list.Expand(groups[0], true);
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
  std::printf("%s: worst frame %.3f ms (aim 8), worst presence change %.4f ms (aim 1)\n",
              ok ? "within the aims" : "OVER THE AIMS", worstFrame, worstChange);
  return ok ? 0 : 1;
}
