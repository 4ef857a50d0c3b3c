// The weather tip over a city list of 34 provinces of 80 cities each (2,754 records, about the
// size of the service's area list), in a program folder of the bench's own:
//
// - the city chooser: the next province chosen in its province box as a key chooses it (the
//   box's selection and its notice to the chooser), to the city box refilled with that
//   province's cities from a search over the whole list (aim 5 ms a key), beside the same
//   search as a plain loop over the records;
// - the tip from the fetch to shown: the weather tip made as the program makes it at sign-in
//   (which starts its fetch from the stand-in service at once), until the forecast is applied
//   and the tip shown and painted (aim 200 ms), beside the fetch alone (the queue's worker
//   signing the request and reading the answer, to its result on the window thread).
//
//   weather_bench [runs]      (default 20; the median and the extremes are printed)
//
// The program exits 1 when an aim is missed.
//
// Measured (Release, offscreen, pinned to two of 15 shared cores, load 13, three runs of 20): a
// choice 0.29-0.33 ms (the plain search 0.01-0.02 ms: the rest is the city box's refill and
// repaint); the tip from the fetch to shown 3.7-5.3 ms, most of it the tip's making (its skin
// and the city list read), the fetch alone 0.36-0.39 ms.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "AppPaths.h"
#include "BenchMeasures.h"
#include "ComboxDlg.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "SessionPaths.h"
#include "SetCityDlg.h"
#include "SkinCheck.h"
#include "SkinFiles.h"
#include "StandinProcess.h"
#include "WeatherTipForMainWindow.h"

namespace {

constexpr int kProvinces = 34;
constexpr int kCitiesPerProvince = 80;
constexpr double kKeyAimMs = 5;
constexpr double kTipAimMs = 200;

using BenchMeasures::Time;

QString ProvinceId(int p) {
  return QString::number(10101 + p);
}

QString CityId(int p, int c) {
  return QString::number((10101 + p) * 10000 + 101 + c);
}

QString CityName(int p, int c) {
  return QStringLiteral("城%1区%2").arg(p).arg(c);
}

// The list file: UTF-16 little-endian with its byte-order mark, one record a line.
QByteArray CityFile() {
  QString text;
  for (int p = 0; p < kProvinces; ++p) {
    text += QStringLiteral(
                "<parent_id>0</parent_id><city_id>%1</city_id><city_name>省%2"
                "</city_name>\r\n")
                .arg(ProvinceId(p))
                .arg(p);
    for (int c = 0; c < kCitiesPerProvince; ++c)
      text += QStringLiteral(
                  "<parent_id>%1</parent_id><city_id>%2</city_id><city_name>%3"
                  "</city_name>\r\n")
                  .arg(ProvinceId(p), CityId(p, c), CityName(p, c));
  }
  QByteArray bytes("\xFF\xFE");
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the event loop until the condition holds; false after ten seconds.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  BenchMeasures::PreferOffscreenPlatform();
  QApplication application(argc, argv);
  const int runs = BenchMeasures::CountArgument(argc, argv, 20);
  setenv("PQ_TEST_BINARY_DIR", PQ_BINARY_DIR, 0);
  QTemporaryDir data;
  AppPaths::SetDataFolder(data.path());
  StandinProcess service(data.filePath(QStringLiteral("dir.db")).toStdString());
  if (!service.Started()) {
    std::printf("the stand-in service did not start\n");
    return 1;
  }
  // A program folder of its own: the weather account, the city list and the built skin.
  const QString program = data.filePath(QStringLiteral("program"));
  const QString account = program + QStringLiteral("/conf/weather.ini");
  const QString section = QStringLiteral("weather");
  if (!QDir().mkpath(program + QStringLiteral("/conf")) ||
      !QDir().mkpath(program + QStringLiteral("/language/cn")) ||
      !QFile::link(QStringLiteral(PQ_BINARY_DIR "/Pelquardo/skin"),
                   program + QStringLiteral("/skin")) ||
      !Write(program + QStringLiteral("/language/cn/city.txt"), CityFile()) ||
      !ProfileIni::WriteString(account, section, QStringLiteral("Host"),
                               QStringLiteral("127.0.0.1:%1").arg(service.HttpPort())) ||
      !ProfileIni::WriteString(account, section, QStringLiteral("AppId"),
                               QStringLiteral("5c1e0a9d47b3f286")) ||
      !ProfileIni::WriteString(account, section, QStringLiteral("Key"),
                               QStringLiteral("Tq4wZr8mLx2cVb7nHs1dKf6gPj3yUe"))) {
    std::printf("the program folder could not be made\n");
    return 1;
  }
  AppPaths::SetProgramFolder(program);
  if (!CheckSkinFiles(QStringLiteral("default")).isEmpty()) {
    std::printf("the generated skin is missing\n");
    return 1;
  }
  LoadSkinColors();
  SessionPaths::SetAccount(QStringLiteral("bench@demo.pelquardo"));
  if (!QDir().mkpath(SessionPaths::UserFolder()) ||
      !ProfileIni::WriteString(SessionPaths::UserFolder() + QStringLiteral("/setup.ini"), section,
                               QStringLiteral("city"), CityId(20, 41))) {
    std::printf("the user's settings could not be written\n");
    return 1;
  }
  GetProxySettings() = ProxySettings{};

  // The fetch alone, then the tip from its making (its fetch starts) to shown.
  auto weather = std::make_unique<WeatherTipForMainWindow>();
  if (!WaitFor([&] { return weather->Tip().Fetches().Pending() == 0; }) ||
      !weather->Tip().ForecastValid()) {
    std::printf("the first fetch gave no forecast\n");
    return 1;
  }
  const double fetch = Time("the fetch alone", runs, [&] {
    weather->Tip().StartFetch();
    if (!WaitFor([&] { return weather->Tip().Fetches().Pending() == 0; }))
      std::printf("a fetch did not end\n");
  });
  weather.reset();
  bool valid = true;
  const double tip = Time("the tip from the fetch to shown", runs, [&] {
    WeatherTipForMainWindow made;
    valid = WaitFor([&] { return made.Tip().Fetches().Pending() == 0; }) &&
            made.Tip().ForecastValid() && made.IconShown() && valid;
    made.Show();
    (void)made.Tip().grab();
  });
  if (!valid) {
    std::printf("a fetch gave no forecast\n");
    return 1;
  }

  // The chooser over the whole list.
  WeatherTipForMainWindow weatherTip;
  const std::vector<WeatherCity> cities = weatherTip.Tip().Cities();
  std::printf("%zu records in the city list\n", cities.size());
  int found = 0;
  const double loop = Time("a plain search of one province's cities over the list", runs * 10, [&] {
    const QString parent = ProvinceId(found % kProvinces);
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < cities.size(); ++i)
      if (cities[i].parentId == parent) hits.push_back(i);
    found += static_cast<int>(hits.size()) > 0 ? 1 : 0;
  });
  auto* chooser = new CSetCityDlg(cities, FindWeatherCity(cities, CityId(0, 0)), [] {});
  chooser->Create();
  chooser->show();
  QApplication::processEvents();
  CComboxDlg* provinces = chooser->ProvinceBox();
  CComboxDlg* cityBox = chooser->CityBox();
  bool refilled = true;
  const double key = Time("the next province chosen, its cities refilled", kProvinces - 1, [&] {
    const int next = provinces->GetCurSel() + 1;
    provinces->SetCurSel(next);
    refilled =
        WaitFor([&] {
          return !cityBox->m_strings.empty() && cityBox->m_strings.front() == CityName(next, 0);
        }) &&
        refilled;
  });
  delete chooser;
  if (!refilled) {
    std::printf("a key did not refill the city box\n");
    return 1;
  }
  std::printf(
      "the key %s the aim of %.0f ms (%.1f times the plain search); the tip %s the aim "
      "of %.0f ms (%.1f times the fetch alone)\n",
      key < kKeyAimMs ? "meets" : "MISSES", kKeyAimMs, key / loop,
      tip < kTipAimMs ? "meets" : "MISSES", kTipAimMs, tip / fetch);
  return key < kKeyAimMs && tip < kTipAimMs ? 0 : 1;
}
