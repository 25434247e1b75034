#pragma once
// anno.inf in the install folder: whether the usage agreement shows at the next start. One
// quoted value, "1" to show it and "0" not to; a missing file starts as "1".

#include "common/code_page.h"
#include "common/result.h"
#include "platform/virtual_drive.h"

#include <QString>

namespace kavo {

enum class AgreementChoice {
    Show,   // "1"
    Hide,   // "0"
    Other,  // any other value, an empty or unreadable file: shown, the file left as it is
};

struct AgreementLoad {
    AgreementChoice choice = AgreementChoice::Show;
    // Of creating the missing file; it shows all the same.
    Status created;
};

class AgreementFile {
public:
    AgreementFile(const DriveMapper& drives, QString base_folder, CodePage code_page);

    // The first value of the file, which is created with "1" when it is missing.
    AgreementLoad load() const;
    // "0" when the agreement is not to show at the next start, else "1".
    Status store(bool hide_next_time) const;

    QString path() const;  // base_folder\anno.inf

private:
    const DriveMapper& drives_;
    QString base_folder_;
    CodePage code_page_;
};

}  // namespace kavo
