#pragma once
// The program's face and locale for one test, as start-up sets them for the whole program; the
// test program's own come back afterwards.

#include "widgets/form_look.h"

#include <QApplication>
#include <QFont>
#include <QLocale>

class ProgramLook {
public:
    ProgramLook() : font_(QApplication::font()) {
        QApplication::setFont(kavo::program_font());
        QLocale::setDefault(kavo::program_locale());
    }
    ~ProgramLook() {
        QApplication::setFont(font_);
        QLocale::setDefault(locale_);
    }
    ProgramLook(const ProgramLook&) = delete;
    ProgramLook& operator=(const ProgramLook&) = delete;

private:
    QFont font_;
    QLocale locale_;
};
