#pragma once
// Sizes as the transfer lists and the file cards show them: "%dB" up to 1024 bytes (a
// negative size too), "%.2fKB" up to 1,048,576, "%.2fMB" up to 1,073,741,824, "%.2fGB" above;
// a size exactly at a limit stays in the smaller unit. Any thread.

#include <QString>

#include <cstdint>

QString FormatTransferSize(std::int64_t size);
// The bytes done, "/" and the total, both as above: "1.50MB/3.00MB".
QString FormatProgressSize(std::int64_t done, std::int64_t total);
