/*
 * Builds script text for the page views and reads back what a function call gave. ScriptStrings
 * turns outside texts into data, and the other builders put its result into fixed script frames.
 */
#include "PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

QString ScriptStrings(const QStringList& texts) {
  // JSON quoting escapes quotes and backslashes, so a text cannot end its own string literal.
  return QString::fromUtf8(
      QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

std::optional<QString> PageFunctionCall(const QString& function, const QStringList& args) {
  static const QRegularExpression name(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
  if (!name.match(function).hasMatch()) return std::nullopt;
  // Both places are filled by one arg call, so a "%2" inside a text stays as it is. For f with "x"
  // the script calls window[["f"][0]] with ["x"].
  return QStringLiteral(
             "(function(a) { try { return {ran: true, value: window[%1].apply(window, a)}; }"
             " catch (e) { return {ran: false}; } })(%2)")
      .arg(ScriptStrings({function}) + QStringLiteral("[0]"), ScriptStrings(args));
}

PageFunctionOutcome ReadPageFunctionOutcome(const QVariant& result) {
  // An invalid result converts to an empty map and so reads as not run.
  const QVariantMap outcome = result.toMap();
  return {outcome.value(QStringLiteral("ran")).toBool(), outcome.value(QStringLiteral("value"))};
}

QString SkinStyleScript(const QString& css) {
  // The text is lowercased first, so "HTML {" matches too, while "html{" without the space does
  // not.
  return QStringLiteral(
             "(function(a) { var n = 0; var sheets = document.querySelectorAll('style');"
             " for (var i = 0; i < sheets.length; ++i) {"
             " var t = sheets[i].textContent.toLowerCase();"
             " if (t.indexOf('html {') >= 0 && t.indexOf('}') >= 0) {"
             " sheets[i].textContent = a[0]; ++n; } } return n; })(%1)")
      .arg(ScriptStrings({css}));
}
