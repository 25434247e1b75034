// The small files of the install folder, each as its one reader takes it: the DDE dialog's sources
// (import.inf), the usage agreement's choice (anno.inf) and the editor's colours (multi6.inf).
// Sources that read write back and read again as they were; the colours are colours, and written
// they read back the same; a stored choice reads back.
// Input: the file's bytes, the same for all three.

#include "fuzz_support.h"

#include "common/code_page.h"
#include "dialogs/import_sources.h"
#include "editor/editor_model.h"
#include "messages/agreement_file.h"
#include "platform/virtual_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kavo::DriveMapper drives(kavo_fuzz::scratch());
    static const QString base = QStringLiteral("c:\\mirvap");
    static const QString folder = [] {
        const QString host = *drives.host_path(base);
        QDir().mkpath(host);
        return host;
    }();
    static const kavo::CodePage big5 = kavo::CodePage::big5();
    const QByteArray content = kavo_fuzz::bytes(data, size);

    const QString import_file = folder + QStringLiteral("/import.inf");
    kavo_fuzz::put_file(import_file, content);
    if (const kavo::Result<QList<kavo::ImportSource>> sources = kavo::read_import_sources(import_file, big5)) {
        KAVO_FUZZ_REQUIRE(sources->size() <= kavo::kMaxImportSources);
        if (kavo::write_import_sources(import_file, *sources, big5)) {
            const kavo::Result<QList<kavo::ImportSource>> back = kavo::read_import_sources(import_file, big5);
            KAVO_FUZZ_REQUIRE(back.ok() && *back == *sources);
        }
        QList<kavo::ImportSource> more = *sources;
        const bool taken = kavo::remember_source(more, {QStringLiteral("n"), QStringLiteral("KAVOQ|QUOTE"), QStringLiteral("TX.close")});
        KAVO_FUZZ_REQUIRE(taken ? more.size() <= kavo::kMaxImportSources : more == *sources);
    }

    kavo_fuzz::put_file(folder + QStringLiteral("/anno.inf"), content);
    const kavo::AgreementFile agreement(drives, base, big5);
    (void)agreement.load();
    KAVO_FUZZ_REQUIRE(agreement.store(true).ok() && agreement.load().choice == kavo::AgreementChoice::Hide);

    kavo_fuzz::put_file(folder + QStringLiteral("/multi6.inf"), content);
    const kavo::EditorColours colours = kavo::read_editor_colours(drives, base);
    KAVO_FUZZ_REQUIRE(colours.text <= 0xFFFFFF && colours.background <= 0xFFFFFF);
    KAVO_FUZZ_REQUIRE(kavo::write_editor_colours(drives, base, colours).ok());
    const kavo::EditorColours back = kavo::read_editor_colours(drives, base);
    KAVO_FUZZ_REQUIRE(back.text == colours.text && back.background == colours.background);
    return 0;
}
