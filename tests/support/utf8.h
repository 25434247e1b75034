#pragma once
// The tests write their expected texts as UTF-8 literals.

#include <QString>

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }
