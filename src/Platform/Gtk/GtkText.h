// Texts between the layer's ANSI code page and GTK's UTF-8.
#pragma once

#include <string>

namespace Platform::GtkView {

std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);

} // namespace Platform::GtkView
