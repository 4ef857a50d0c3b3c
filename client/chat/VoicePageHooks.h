#pragma once
// What a chat window asks of its voice page when the user closes the voice tab: which
// question to ask first, how to end the call or meeting, and how to take the page away. The
// voice page fills the hooks when it is made; a window without them asks nothing and closes
// nothing. UI thread.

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

  // The question asked before the voice tab closes; empty for none.
  static QString QuestionText(Question question) {
    switch (question) {
      case Question::Call:
        return QStringLiteral("如果关闭窗口将会终止语音会话。是否关闭窗口？");
      case Question::HostedMeeting:
        return QStringLiteral("如果关闭窗口将会解散语音会议。是否关闭窗口？");
      case Question::JoinedMeeting:
        return QStringLiteral("如果关闭窗口将会退出语音会议。是否关闭窗口？");
      case Question::None:
        break;
    }
    return QString();
  }
};
