#pragma once
// Contact panes for the main window's tests: each pane the window creates is a plain child
// window that paints its list type's name, remembers whether its timer runs, counts the wakes
// of its flashing and answers a
// fixed selection; its list counts the wheel and a drag out of it is a flag the test sets.
// Registered for the fake's lifetime; the window owns the panes.

#include <QKeyEvent>
#include <QPainter>
#include <QStringList>
#include <QWheelEvent>
#include <QWidget>

#include <map>
#include <vector>

#include "ContactPaneCalls.h"

// The list inside a pane: it fills the pane, paints nothing and counts its paints and the wheel
// steps that reach it.
class FakePaneList final : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<int> wheel;  // the vertical angle of each wheel event
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
  void wheelEvent(QWheelEvent* event) override {
    wheel.push_back(event->angleDelta().y());
    event->accept();
  }
};

class FakeMainWindowPane final : public QWidget, public MainWindowPane {
 public:
  FakeMainWindowPane(int listType, QWidget* parent)
      : QWidget(parent), list(new FakePaneList(this)), m_listType(listType) {
    setFocusPolicy(Qt::StrongFocus);
  }
  QWidget* Widget() override { return this; }
  void SetPaneTimer(bool running) override { m_timer = running; }
  bool IsPaneTimerRunning() const override { return m_timer; }
  void WakeFlashing() override { ++flashWakes; }
  void TakeFocus() override { setFocus(); }
  void ReloadSkinIfBehind(const QString& skinDir) override { reloadedWith = skinDir; }
  std::vector<std::uint32_t> SelectedIds() const override { return selected; }
  int ItemCount() const override { return 3; }
  QWidget* ListWindow() override { return list; }
  bool IsDragging() const override { return dragging; }
  void EndDrag() override { dragging = false; }
  void OpenColleague(const QString& name) override { openedColleagues << name; }

  int ListType() const { return m_listType; }
  std::vector<std::uint32_t> selected;
  QString reloadedWith;
  std::vector<int> keys;  // the keys that reached the pane
  FakePaneList* list;     // a child of the pane
  bool dragging = false;
  int flashWakes = 0;
  QStringList openedColleagues;  // the conversations asked for by name

 protected:
  void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
  void resizeEvent(QResizeEvent*) override { list->setGeometry(rect()); }
  void paintEvent(QPaintEvent*) override {
    static const char* const kNames[] = {
        "organisation",         "",        "contact groups", "public groups",
        "recent conversations", "friends", "visitors",       "customer service"};
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 250, 250));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(rect().adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("%1 pane").arg(QString::fromLatin1(kNames[m_listType])));
  }

 private:
  int m_listType;
  bool m_timer = false;
};

class FakeMainWindowPanes final : public ContactPaneCalls {
 public:
  FakeMainWindowPanes() { Register(this); }
  ~FakeMainWindowPanes() override { Register(nullptr); }
  FakeMainWindowPanes(const FakeMainWindowPanes&) = delete;
  FakeMainWindowPanes& operator=(const FakeMainWindowPanes&) = delete;

  std::unique_ptr<MainWindowPane> CreatePane(const ContactPaneSetup& setup,
                                             QWidget* parent) override {
    auto pane = std::make_unique<FakeMainWindowPane>(setup.listType, parent);
    panes[setup.listType] = pane.get();
    setups[setup.listType] = setup;
    return pane;
  }
  // The pane of a list type (the window owns it and keeps it while it lives).
  FakeMainWindowPane& Pane(int listType) { return *panes.at(listType); }

  std::map<int, FakeMainWindowPane*> panes;
  std::map<int, ContactPaneSetup> setups;  // what each pane was made with
};
