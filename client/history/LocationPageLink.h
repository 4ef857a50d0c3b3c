#pragma once
// The map service's page of a place that the conversation window's history pane links a
// location message to: https://<host>/uri/v1/geocoder?coord=<longitude>,<latitude>, the host
// being the history's [map] LocationPageHost setting of conf/server.ini. Empty without a host
// or with one that is not a bare host name.

#include <QString>

QString LocationPageLink(const QString& longitude, const QString& latitude);
