// The quick-reply page: the panel's life in the window and the checks of a chosen file.

#include "ChatQuickReplyPage.h"

#include <QFileInfo>
#include <QRect>

#include <optional>

#include "QuickReplyDlg.h"
#include "QuickReplyGroupRecord.h"
#include "QuickReplyLists.h"
#include "ReplyStatements.h"

void ChatQuickReplyPage::Create(QWidget* window, HWND owner) {
  m_panel = new CQuickReplyDlg(window, owner);
  m_panel->Create(ReadQuickReplyLists());
}

void ChatQuickReplyPage::Show(bool chosen, const QRect& page) {
  // The panel is null until Create has run, so a layout pass before that changes nothing.
  if (!m_panel) return;
  m_panel->setGeometry(page);
  m_panel->setVisible(chosen);
}

void ChatQuickReplyPage::SaveState() const {
  if (m_panel) m_panel->SaveTreeState();
}

// The order of the tests decides which refusal the user reads: a missing file for a WeChat visitor
// is reported as missing, not as unsupported. Pictures go into the input and therefore skip the
// visitor and session tests.
ChatQuickReplyPage::FileChoice ChatQuickReplyPage::ChooseFile(const QuickReplyGroupRecord& file,
                                                              int visitorType, bool sessionReady) {
  const std::optional<QString> path = PublicFileLocalPath(file);
  // A path that leads to a folder counts as missing, and the path is dereferenced below only once
  // this holds.
  const bool present = path && QFileInfo(*path).isFile();
  if (file.type == 1) {
    if (!present) return {FileChoice::kRefuse, QStringLiteral("图片不存在！")};
    return {FileChoice::kInsertPicture, *path};
  }
  // The default choice carries kNothing and an empty text.
  if (file.type != 0) return {};
  if (!present) return {FileChoice::kRefuse, QStringLiteral("文件不存在！")};
  if (visitorType == 1) return {FileChoice::kRefuse, QStringLiteral("不支持向微信用户发送文件！")};
  if (visitorType == 2) return {FileChoice::kRefuse, QStringLiteral("不支持向移动网站发送文件！")};
  if (!sessionReady) return {FileChoice::kRefuse, QStringLiteral("离线服务器不存在！")};
  return {FileChoice::kSendFile, *path};
}
