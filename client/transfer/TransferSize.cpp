/*
 * Picks the unit by comparing the size with each limit in rising order, then divides and prints
 * two decimals; plain bytes stay whole.
 */
#include "TransferSize.h"

namespace {

QString Scaled(std::int64_t size, double unit, const char16_t* suffix) {
  return QString::number(static_cast<double>(size) / unit, 'f', 2) + QString::fromUtf16(suffix);
}

}  // namespace

QString FormatTransferSize(std::int64_t size) {
  if (size <= 1024) return QString::number(size) + u'B';
  // 1025 gives 1.00KB, 1,048,576 gives 1024.00KB and 1,048,577 gives 1.00MB.
  if (size <= 1'048'576) return Scaled(size, 1024.0, u"KB");
  if (size <= 1'073'741'824) return Scaled(size, 1'048'576.0, u"MB");
  return Scaled(size, 1'073'741'824.0, u"GB");
}

QString FormatProgressSize(std::int64_t done, std::int64_t total) {
  return FormatTransferSize(done) + u'/' + FormatTransferSize(total);
}
