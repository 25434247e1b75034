#pragma once
// The DDE information sources the DDE dialog remembers, in import.inf of the install folder:
// three quoted values a source (name, topic, item), CR LF, in the installation's code page,
// rewritten whole. Nothing else reads the file.

#include "common/code_page.h"
#include "common/result.h"

#include <QList>
#include <QString>

namespace kavo {

struct ImportSource {
    QString name;
    QString topic;
    QString item;
    bool operator==(const ImportSource&) const = default;
};

inline constexpr int kMaxImportSources = 200;

// The sources of the file, up to the 200th and up to the last whole one; a missing file is
// created empty and gives none.
Result<QList<ImportSource>> read_import_sources(const QString& host_path, const CodePage& cp);
// Refuses a value the form cannot carry (a double quote, a line break) before touching the file.
Status write_import_sources(const QString& host_path, const QList<ImportSource>& sources, const CodePage& cp);

// The source that OK leaves: the first with the same topic and item takes the new name, else a
// new one is appended. False when that would be the 201st.
bool remember_source(QList<ImportSource>& sources, const ImportSource& confirmed);

}  // namespace kavo
