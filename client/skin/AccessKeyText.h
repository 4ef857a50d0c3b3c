#pragma once
// Captions with access keys: "&" marks the next character as the access key (drawn
// underlined), "&&" stands for one "&". These functions measure and cut such a caption as it
// is drawn, without its markers.

#include <QFontMetrics>
#include <QString>

// The caption as drawn: the marker before each access key dropped, "&&" as "&", a "&" at the
// very end dropped.
QString StripAccessKeys(const QString& text);

// The caption cut to fit width as drawn, for drawing with Qt::TextShowMnemonic: unchanged when
// its drawn form fits; otherwise the drawn form cut at the right with an ellipsis, every
// access key left in it marked again and every other "&" doubled.
QString ElideAccessKeyText(const QString& text, const QFontMetrics& metrics, int width);
