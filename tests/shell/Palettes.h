#pragma once

#include <QPalette>
#include <filesystem>
#include <string>

namespace bellwick::test {

// A light and a dark palette as desktops hand them to Qt applications; the dark one has the
// #2F2F2F menus of Xfce's dark themes.
QPalette lightPalette();
QPalette darkPalette();

// <build>/screenshots/<name>.png, the folder created.
std::filesystem::path screenshotPath(const std::string& name);

// WCAG contrast ratio of two opaque colours.
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace bellwick::test
