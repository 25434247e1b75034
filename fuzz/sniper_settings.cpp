// A sniper settings file (.qda) as 開啟舊檔 reads it: the whole file checked, then restored into
// the settings and the entry and exit lists, and compiled into the day-trade program. A file that
// reads must write back and read again to the same content.
// Input: the file's bytes; and, as UTF-8 lines, the items of a file, written as a whole container
// so that the checks of the items are reached past the container's.

#include "fuzz_support.h"

#include "common/code_page.h"
#include "platform/virtual_drive.h"
#include "sniper/sniper_compile.h"
#include "sniper/sniper_files.h"
#include "strategy/program/container.h"

namespace {

using namespace kavo;

const DriveMapper& drives() {
    static const DriveMapper mapper(kavo_fuzz::scratch());
    return mapper;
}

void check_file(const QString& path) {
    static const CodePage big5 = CodePage::big5();
    static const QString again = QStringLiteral("c:\\again.qda");
    const Result<SniperFile> file = read_sniper_settings(drives(), path, big5);
    if (!file) return;
    SniperSettings settings = loaded_sniper_settings({});
    ConditionGrids grids(kSniperGridCount, GridKind::Sniper);
    apply_sniper_file(*file, settings, grids);
    SniperGridRows rows;
    for (int i = 0; i < kSniperGridCount; ++i) rows[size_t(i)] = grids.grid(i).rows;
    (void)compile_day_trade(settings, grids.grid(0).lines(), grids.grid(1).lines());

    QRandomGenerator random(1);
    if (write_sniper_settings(drives(), again, {}, settings, rows, {}, big5, random)) {
        const Result<SniperFile> back = read_sniper_settings(drives(), again, big5);
        KAVO_FUZZ_REQUIRE(back.ok());
        SniperSettings settings2 = loaded_sniper_settings({});
        ConditionGrids grids2(kSniperGridCount, GridKind::Sniper);
        apply_sniper_file(*back, settings2, grids2);
        KAVO_FUZZ_REQUIRE(settings2 == settings);
        for (int i = 0; i < kSniperGridCount; ++i) KAVO_FUZZ_REQUIRE(grids2.grid(i).rows == rows[size_t(i)]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path = QStringLiteral("c:\\fuzz.qda");
    static const QString host = [] {
        QDir().mkpath(drives().drive_folder(u'c'));
        return *drives().host_path(path);
    }();
    static const CodePage big5 = CodePage::big5();
    const QByteArray input = kavo_fuzz::bytes(data, size);
    kavo_fuzz::put_file(host, input);
    check_file(path);

    const QStringList items = QString::fromUtf8(input).split(u'\n');
    QRandomGenerator random(2);
    if (items.size() <= kMaxContainerItems && write_container(drives(), path, QStringLiteral("fuzz"), items, {}, big5, random)) {
        check_file(path);
    }
    return 0;
}
