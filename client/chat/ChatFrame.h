#pragma once
// The frame of a conversation window: the places of its parts (ChatLayout) with the sizes the
// user gives them (the input's height and the right panel's width, moved by the two splitters,
// and the size the window is left at), the skin's background and colours, the caption and the
// drawing of the view, input and panel frames, the bands and the title with its status; the
// right panel collapsed to its expand bar and expanded again, and the window maximised and
// restored. Owned by the window (std::unique_ptr). UI thread.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "ChatLayout.h"
#include "ChatTexts.h"
#include "WinTypes.h"

class CExControl;
class CSplitterDrag;
class ChatConversation;
class QPainter;
class QWidget;
struct InputMessage;

class ChatFrame {
 public:
  // What the frame asks of its window.
  struct WindowCalls {
    // What the window's parts tell the layout: the font bar, the tip band and the file page's
    // items.
    std::function<void(ChatLayout::Input& in)> partFacts;
    // Whether the history pane shows beside the right panel.
    std::function<bool()> historyPane;
    // The window's elements (null while absent).
    std::function<CExControl*(int id)> element;
    // The window lays its children out again.
    std::function<void()> layout;
  };
  ChatFrame(QWidget& window, ChatConversation& chat, WindowCalls calls);
  ~ChatFrame();

  // As the window opens: the input's height the user left the last window at (when known), and
  // the right panel's opening width for the conversation's kind.
  void Open(std::optional<int> inputHeight);
  // The splitters above the input and before the right panel.
  void InitSplitters();
  // A press, move or release on a splitter drags it; true when one took the message.
  bool RouteToSplitters(const InputMessage& msg);
  // The point of the screen is on a splitter, which is client area.
  bool OnSplitter(const QPoint& screenPt) const;
  // The window's size after a resize: the right panel keeps within it.
  void FitRightPanel();
  // The least size of the window with or without the history pane.
  QSize MinimumSize() const;
  // The window closes: the size it is left at and the input's height for later windows.
  void WriteSizes() const;

  ChatLayout::Input LayoutInput() const;
  // The places of the window's parts; a layout that placed anything gives its sizes.
  const ChatLayout::Result& Lay();
  const ChatLayout::Result& Placed() const { return m_placed; }
  // The right panel's width while shown and the width it comes back at; the right panel's tabs
  // change them too.
  int& RightLen() { return m_rightLen; }
  int& RememberedRight() { return m_rememberedRight; }

  // The expand bar: collapses the right panel to the bar, or expands it to its width again.
  void ToggleRightPanel();
  // Maximises the window to its screen's work area, or restores it.
  void ToggleMaximize();

  // The skin's background picture (null without one) and colours.
  void LoadSkin(const QImage* background);
  COLORREF PanelTitleColour() const { return m_panelTitleColour; }

  // The caption texts, shown in the window's title and its title band.
  void SetCaption(ChatCaption caption);
  const ChatCaption& Caption() const { return m_caption; }
  // The title band drawn again (the status's colour follows the marked contacts).
  void RepaintCaption();
  // Where the title and the status text are drawn in the title band.
  struct TitleTexts {
    QString title;
    QRect titleRect;
    QRect statusText;  // the status's own text, inside its place
  };
  TitleTexts PlaceTitleTexts() const;
  // The background, the frames of the view, input and panel, the font band, the tab strip or
  // the panel's title, and the title and status.
  void Draw(QPainter* dc) const;

 private:
  void DropSplitter(ChatLayout::Splitter splitter, int at);

  QWidget& m_window;
  ChatConversation& m_chat;
  WindowCalls m_calls;
  std::unique_ptr<CSplitterDrag> m_inputSplitter;
  std::unique_ptr<CSplitterDrag> m_panelSplitter;
  int m_rightLen = ChatSizes::kRightPanelWidth;
  int m_rememberedRight = ChatSizes::kRightPanelWidth;
  int m_inputHeight = ChatSizes::kInputHeight;
  std::optional<QSize> m_lastClientSize;  // of the window while neither maximised nor docked
  ChatLayout::Result m_placed;
  ChatCaption m_caption;
  const QImage* m_background = nullptr;
  COLORREF m_frameColour = 0;
  COLORREF m_statusColour = 0;
  COLORREF m_panelTitleColour = 0;
  COLORREF m_fontBandColour = 0;
  COLORREF m_tabBackColour = 0;  // the strip the right panel's tabs stand on
};
