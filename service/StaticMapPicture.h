#pragma once
// The web site's fixed static-map picture: a 300 x 200 PNG of a street grid with a red marker
// in its centre, the answer to every map request whatever point it names. Built once, without
// compression (stored deflate blocks), so that the service needs no image library.

#include <string>

const std::string& StaticMapPng();
