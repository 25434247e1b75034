#pragma once
// The code page every text file of the installation is stored in (Big5 unless the installation
// names another ICU converter). Conversions stop at the first character or byte sequence the code
// page cannot carry instead of substituting, so that no text is ever changed behind the user's back.

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace kavo {

class CodePage {
public:
    // Fails, naming the code page, when ICU has no converter of that name.
    static Result<CodePage> named(const QString& name);
    // ICU's Big5 is Windows code page 950.
    static CodePage big5();

    // As the installation spells it; messages show this.
    QString name() const { return name_; }

    // Fails on the first character the code page cannot hold; the message shows the character and
    // its position, counting from 1 in UTF-16 code units (as Len and Mid count).
    Result<QByteArray> encode(const QString& text) const;
    // Fails on the first byte sequence that is not valid in the code page, or a character cut off
    // at the end; the message gives the bytes and their position, counting from 1.
    Result<QString> decode(const QByteArray& bytes) const;

private:
    explicit CodePage(QString name);

    // A converter is opened per call: ICU shares the tables, and no state is shared between threads.
    QString name_;
    QByteArray icu_name_;
};

}  // namespace kavo
