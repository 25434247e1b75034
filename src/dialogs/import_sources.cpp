/*
 * Reads and writes the remembered DDE sources as a flat run of values, three to a source, and
 * updates the list in memory; remember_source saves nothing itself, so its caller must write the
 * list.
 */
#include "dialogs/import_sources.h"

#include "common/text_file.h"

#include <QFileInfo>

namespace kavo {

Result<QList<ImportSource>> read_import_sources(const QString& host_path, const CodePage& cp) {
    if (!QFileInfo::exists(host_path)) {
        if (Status made = write_values(host_path, {}, cp); !made) return made.failure();
        return QList<ImportSource>{};
    }
    Result<QStringList> values = read_values(host_path, cp);
    if (!values) return values.failure();
    QList<ImportSource> sources;
    // An incomplete last group is dropped: seven values give two sources, and the seventh is
    // ignored.
    for (qsizetype at = 0; at + 2 < values->size() && sources.size() < kMaxImportSources; at += 3) {
        sources.append({values->at(at), values->at(at + 1), values->at(at + 2)});
    }
    return sources;
}

Status write_import_sources(const QString& host_path, const QList<ImportSource>& sources, const CodePage& cp) {
    QList<FileValue> values;
    for (const ImportSource& s : sources) {
        for (const QString* v : {&s.name, &s.topic, &s.item}) values.append(FileValue::text_value(*v));
    }
    return write_values(host_path, values, cp);
}

bool remember_source(QList<ImportSource>& sources, const ImportSource& confirmed) {
    for (ImportSource& s : sources) {
        if (s.topic == confirmed.topic && s.item == confirmed.item) {
            s.name = confirmed.name;
            return true;
        }
    }
    // Tested only after the search, so a known source can still be renamed when the list is full.
    if (sources.size() >= kMaxImportSources) return false;
    sources.append(confirmed);
    return true;
}

}  // namespace kavo
