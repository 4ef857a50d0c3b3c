/*
 * Picks the text shown when a transfer changes or ends. ChooseFileNotice selects one of four
 * tables by direction and offline flag, and the table tests its rows from top to bottom against
 * the stage before the event and the event itself. Facts that fit no row give an empty notice,
 * with neither line nor tip.
 */
#include "FileNotices.h"

namespace {

QString Either(bool folder, const char16_t* folderText, const char16_t* fileText) {
  // Both texts share one arg call and so need the same markers. The multi-argument arg replaces
  // them in a single pass, so a file name that contains "%2" stays as it is.
  return QString::fromUtf16(folder ? folderText : fileText);
}

FileNotice Receiving(const FileNoticeFacts& f) {
  const bool d = f.folder;
  // Stage 2 settles the text whatever the event, so it must stay above the rows that test only the
  // event.
  if (f.stage == 2)
    return {Either(d, u"%1：成功接收文件夹%2（%3）。", u"%1：成功接收文件%2（%3）。").arg(f.time, f.name, f.size), {}};
  if (f.stage == 1 && f.event == 3)
    return {QStringLiteral("对方取消了%1（%2）的发送。").arg(f.name, f.size), {}};
  if (f.event == 0)
    return {Either(d, u"对方在%1给您发送了%2文件夹。", u"对方在%1给您发送了%2文件。").arg(f.time, f.name), {}};
  // With no window created, event 1 matches no later row and gives an empty notice.
  if (f.event == 1 && f.windowCreated)
    return {{}, Either(d, u"您接受对方的请求，开始传输文件夹。", u"您接受对方的请求，开始传输文件。")};
  if (f.stage == 0 && f.event == 3)
    return {QStringLiteral("对方取消了%1（%2）的发送。").arg(f.name, f.size), {}};
  if (f.event == 4)
    return {Either(d, u"%1：文件夹传输过程异常中断，%2传输失败。", u"%1：文件传输过程异常中断，%2传输失败。").arg(f.time, f.name), {}};
  if (f.event == 7)
    return {Either(d, u"您取消了%1（%2）的接收，文件夹传输失败。", u"您取消了%1（%2）的接收，文件传输失败。").arg(f.name, f.size), {}};
  if (f.event == 8)
    return {Either(d, u"您在%1拒绝接收%2文件夹，文件夹传输失败。", u"您在%1拒绝接收%2文件，文件传输失败。").arg(f.time, f.name), {}};
  return {};
}

FileNotice Sending(const FileNoticeFacts& f) {
  const bool d = f.folder;
  // Event 3 depends on the stage: at 0 the other side refused, at 1 it cancelled a running
  // transfer.
  if (f.stage == 0 && f.event == 3)
    return {Either(d, u"对方在%1拒绝接收%2文件夹，文件夹发送失败。", u"对方在%1拒绝接收%2文件，文件发送失败。").arg(f.time, f.name), {}};
  if (f.stage == 1 && f.event == 3)
    return {QStringLiteral("对方取消了%1（%2）的接收。").arg(f.name, f.size), {}};
  if (f.stage == 1 && f.event == 7)
    return {Either(d, u"您取消了%1（%2）的发送，文件夹传输失败。", u"您取消了%1（%2）的发送，文件传输失败。").arg(f.name, f.size), {}};
  if (f.stage == 2)
    return {Either(d, u"%1：成功发送文件夹%2（%3）。", u"%1：成功发送文件%2（%3）。").arg(f.time, f.name, f.size), {}};
  if (f.event == 4)
    return {Either(d, u"%1：文件夹传输过程异常中断，%2传输失败。", u"%1：文件传输过程异常中断，%2传输失败。").arg(f.time, f.name), {}};
  if (f.stage == 0 && f.event == 6)
    return {Either(d, u"您取消了%1（%2）的发送，文件夹传输失败。", u"您取消了%1（%2）的发送，文件传输失败。").arg(f.name, f.size), {}};
  return {};
}

FileNotice ReceivingOffline(const FileNoticeFacts& f) {
  if (f.stage == 2) return {QStringLiteral("%1：成功接收离线文件%2（%3）。").arg(f.time, f.name, f.size), {}};
  // This must precede the plain event 8 row below: at stage 1 the event is a broken download, at
  // stage 0 the user's refusal.
  if (f.stage == 1 && f.event == 8)
    return {QStringLiteral("%1：文件传输过程异常中断，%2从服务器接收失败。").arg(f.time, f.name), {}};
  if (f.event == 0) return {QStringLiteral("对方在%1给您发送了%2离线文件。").arg(f.time, f.name), {}};
  if (f.event == 1 && f.windowCreated) return {{}, QStringLiteral("您接受服务器的请求，开始传输离线文件")};
  if (f.event == 8) return {QStringLiteral("您在%1拒绝接收%2文件，文件传输失败。").arg(f.time, f.name), {}};
  return {};
}

FileNotice SendingOffline(const FileNoticeFacts& f) {
  // Here the name fills %1 and the time %2, the reverse of most rows.
  if (f.stage == 2)
    return {QStringLiteral("文件%1在%2已成功上传至离线服务器，我们将为您的好友保存7天。").arg(f.name, f.time), {}};
  if (f.stage == 1 && f.event == 8)
    return {QStringLiteral("%1：文件传输过程异常中断，%2发送至服务器失败。").arg(f.time, f.name), {}};
  return {};
}

}  // namespace

FileNotice ChooseFileNotice(const FileNoticeFacts& facts) {
  // The offline tables ignore the folder flag and word everything as a file.
  if (facts.offline) return facts.outgoing ? SendingOffline(facts) : ReceivingOffline(facts);
  return facts.outgoing ? Sending(facts) : Receiving(facts);
}
