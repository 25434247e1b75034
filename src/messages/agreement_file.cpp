/*
 * Keeps the user's choice about the agreement in a small file. Both load and store map the path to
 * the host at each call and pass on a mapping failure. The drive mapper is held by reference and
 * must outlive the object.
 */
#include "messages/agreement_file.h"

#include "common/text_file.h"

namespace kavo {

AgreementFile::AgreementFile(const DriveMapper& drives, QString base_folder, CodePage code_page)
    : drives_(drives), base_folder_(std::move(base_folder)), code_page_(std::move(code_page)) {}

QString AgreementFile::path() const { return base_folder_ + QStringLiteral("\\anno.inf"); }

AgreementLoad AgreementFile::load() const {
    AgreementLoad got;
    const Result<QString> host = drives_.host_path(path());
    if (!host) {
        got.choice = AgreementChoice::Other;
        got.created = host.failure();
        return got;
    }
    if (!file_exists(*host)) {
        // The choice keeps its default, Show, whether or not the write works; a failed write is
        // reported in created alone.
        got.created = write_values(*host, {FileValue::text_value(QStringLiteral("1"))}, code_page_);
        return got;
    }
    const Result<QStringList> values = read_values(*host, code_page_);
    // An unreadable or empty file becomes an empty string, which matches neither digit and so ends
    // as Other.
    const QString first = values && !values->isEmpty() ? values->first() : QString();
    got.choice = first == QLatin1String("1")   ? AgreementChoice::Show
                 : first == QLatin1String("0") ? AgreementChoice::Hide
                                               : AgreementChoice::Other;
    return got;
}

Status AgreementFile::store(bool hide_next_time) const {
    const Result<QString> host = drives_.host_path(path());
    if (!host) return host.failure();
    return write_values(*host, {FileValue::text_value(hide_next_time ? QStringLiteral("0") : QStringLiteral("1"))},
                        code_page_);
}

}  // namespace kavo
