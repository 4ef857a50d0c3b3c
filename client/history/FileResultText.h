#pragma once
// The readable form of a stored file-result notice: a text "<prefix>[fileResultId]<row>" of
// a message that sent a file to several people becomes "<prefix>发送成功(n)：names；发送失败(m)：
// names；" with the people of that row of the file-result table, then CR LF.

#include <QString>

#include <cstdint>
#include <functional>

// True when the content is such a notice.
bool IsFileResultNotice(std::int32_t sender, const QString& content);

// nameOf gives the label of an id; the names of each list are joined with "、".
QString FileResultText(const QString& content, const std::function<QString(std::int32_t)>& nameOf);
