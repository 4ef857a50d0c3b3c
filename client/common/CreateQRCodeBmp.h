#pragma once
// The QR code that the login window shows for sign-in by phone, as a 24-bit BMP file.

// Encodes the text (UTF-8, NUL-terminated) as the smallest QR symbol of error-correction
// level M in 8-bit mode and writes it to path (UTF-8): every module an 8 x 8 pixel square,
// surrounded by the white quiet zone of four modules that scanners need, rows top-down.
// 0 when the file was written, -1 otherwise (logged).
int CreateQRCodeBmp(const char* text, const char* path);
