#pragma once
// What a chat window asks of its voice page when the user closes the voice tab or the window,
// or leaves the session: which question to ask first, how to end the call or meeting, and how
// to take the page away. The voice page fills the hooks when it is made; a window without them
// asks nothing and closes nothing. UI thread.

#include <QString>

#include <functional>

struct VoicePageHooks {
  enum class Question {
    None,           // nothing runs that closing would end
    Call,           // a one-to-one voice call
    HostedMeeting,  // a meeting the user hosts and is in
    JoinedMeeting,  // a meeting the user is in
  };
  std::function<Question()> question;
  std::function<void()> endOnClose;  // ends the call or the meeting
  std::function<void()> closePanel;  // takes the voice page away (the window's tabs follow)

  // Where the user ends the call or meeting by closing or leaving.
  enum class Closing {
    Tab,     // the voice tab's close mark
    Window,  // the window's close
    Leave,   // leaving a multi-person session kept in the log
  };
  // The question asked first; empty for none.
  static QString QuestionText(Question question, Closing closing) {
    QString ends;
    switch (question) {
      case Question::Call:
        ends = QStringLiteral("终止语音会话");
        break;
      case Question::HostedMeeting:
        ends = QStringLiteral("解散语音会议");
        break;
      case Question::JoinedMeeting:
        ends = QStringLiteral("退出语音会议");
        break;
      case Question::None:
        return ends;
    }
    switch (closing) {
      case Closing::Tab:
        return QStringLiteral("如果关闭窗口将会%1。是否关闭窗口？").arg(ends);
      case Closing::Window:
        return QStringLiteral("关闭窗口将会%1。是否关闭窗口？").arg(ends);
      case Closing::Leave:
        break;
    }
    return QStringLiteral("退出会话将会%1。您确定要退出本次会话吗？").arg(ends);
  }
};
