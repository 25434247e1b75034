// A generator settings file as 開啟舊檔 reads it: the whole file checked, then restored into the
// settings and the grids, whose rows must pair their tokens and texts, and compiled. A file
// that reads must write back and read again to the same content.

#include "fuzz_support.h"

#include "common/code_page.h"
#include "generator/generator_files.h"
#include "generator/strategy_compile.h"
#include "platform/virtual_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kavo::DriveMapper drives(kavo_fuzz::scratch());
    static const QString path = QStringLiteral("c:\\fuzz.sda");
    static const QString again = QStringLiteral("c:\\again.sda");
    static const QString host = [] {
        QDir().mkpath(drives.drive_folder(u'c'));
        return *drives.host_path(path);
    }();
    static const kavo::CodePage big5 = kavo::CodePage::big5();
    kavo_fuzz::put_file(host, kavo_fuzz::bytes(data, size));

    const kavo::Result<kavo::GeneratorFile> file = kavo::read_generator_settings(drives, path, big5);
    if (!file) return 0;
    kavo::GeneratorSettings settings = kavo::loaded_generator_settings({});
    kavo::ConditionGrids grids(kavo::kGeneratorGridCount, kavo::GridKind::Generator);
    kavo::apply_generator_file(*file, settings, grids);
    kavo::GeneratorGridRows rows;
    kavo::GeneratorGridLines lines;
    for (int i = 0; i < kavo::kGeneratorGridCount; ++i) {
        for (const kavo::ConditionRow& row : grids.grid(i).rows) KAVO_FUZZ_REQUIRE(kavo::row_pairs(row));
        rows[size_t(i)] = grids.grid(i).rows;
        lines[size_t(i)] = grids.grid(i).lines();
    }
    (void)kavo::compile_strategy(settings, lines);

    QRandomGenerator random(1);
    if (kavo::write_generator_settings(drives, again, {}, settings, rows, {}, big5, random)) {
        const kavo::Result<kavo::GeneratorFile> back = kavo::read_generator_settings(drives, again, big5);
        KAVO_FUZZ_REQUIRE(back.ok());
        kavo::GeneratorSettings settings2 = kavo::loaded_generator_settings({});
        kavo::ConditionGrids grids2(kavo::kGeneratorGridCount, kavo::GridKind::Generator);
        kavo::apply_generator_file(*back, settings2, grids2);
        KAVO_FUZZ_REQUIRE(settings2 == settings);
        for (int i = 0; i < kavo::kGeneratorGridCount; ++i) KAVO_FUZZ_REQUIRE(grids2.grid(i).rows == rows[size_t(i)]);
    }
    return 0;
}
