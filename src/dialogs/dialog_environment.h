#pragma once
// What some dialogs need of the installation: the sound files and a player for their test
// buttons, and the file of the DDE sources. The window system's host fills it; a dialog without
// one lists no sounds, plays nothing and keeps no sources.

#include "common/code_page.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavo {

struct DialogEnvironment {
    std::function<QStringList()> sound_files;       // names in the install folder's "wav" folder
    std::function<void(const QString&)> play_sound;  // one of them by name, silent on every failure
    QString import_file;                             // host path of import.inf; empty: none
    CodePage code_page = CodePage::big5();
};

}  // namespace kavo
