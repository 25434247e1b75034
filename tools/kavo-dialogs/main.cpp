// Opens one parameter dialog on a block filled from the command line and prints the block when it
// closes: the dialogs can be seen and tried before the palette reaches them.
#include "app/ui/wav_player.h"
#include "dialogs/dialog_table.h"
#include "platform/virtual_drive.h"
#include "dialogs/ui/qt_dialog_host.h"
#include "widgets/form_look.h"
#include "widgets/message_box_notifier.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

namespace {

// Prints one line such as title="abc", the value in UTF-8.
void print(const char* member, const QString& value) {
    std::printf("%s=\"%s\"\n", member, qUtf8Printable(value));
}

// Builds names joined by |: numeric gives Va to Vz, text gives S1$ to S10$, all gives the 26 and
// then the 10. Any other name gives an empty text.
QString default_list(const QString& name) {
    QStringList names;
    if (name == u"numeric" || name == u"all") {
        for (char16_t c = u'a'; c <= u'z'; ++c) names << QStringLiteral("V") + QChar(c);
    }
    if (name == u"text" || name == u"all") {
        for (int i = 1; i <= 10; ++i) names << QStringLiteral("S%1$").arg(i);
    }
    return names.join(u'|');
}

}  // namespace

int main(int argc, char* argv[]) {
    // The application object comes first: fonts and widgets need it.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("KAVO"));
    app.setFont(kavo::ming_font(10));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows one parameter dialog and prints the exchange block after it."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("dialog"), QStringLiteral("F_input1, F_input2, ... (--list names them)"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Names the dialogs."));
    // Not "title": QApplication takes -title for itself.
    const QCommandLineOption title(QStringLiteral("dialog-title"), QStringLiteral("dialog_title"), QStringLiteral("text"));
    const QCommandLineOption preset(QStringLiteral("preset"),
                                    QStringLiteral("dialog_preset; numeric, text or all stand for the default name lists"),
                                    QStringLiteral("text"));
    const QCommandLineOption title_list(QStringLiteral("dialog-title-list"),
                                        QStringLiteral("dialog_title as a default name list: numeric, text or all"),
                                        QStringLiteral("list"));
    const QCommandLineOption value1(QStringLiteral("value1"), QStringLiteral("dialog_value1: declared names joined by /"),
                                    QStringLiteral("text"));
    const QCommandLineOption ema(QStringLiteral("ema"), QStringLiteral("dialog_ema_mode -1: the indicator dialog's EMA box"));
    const QCommandLineOption base(QStringLiteral("base"), QStringLiteral("install folder of the sounds and import.inf"),
                                  QStringLiteral("path"), QStringLiteral("c:\\mirvap"));
    for (const QCommandLineOption& o : {list, title, preset, title_list, value1, ema, base}) parser.addOption(o);
    // Ends the program itself on --help or an unknown option, so the code below sees options that
    // were parsed.
    parser.process(app);

    // Answered before the dialog name is looked at, since --list needs none.
    if (parser.isSet(list)) {
        for (kavo::DialogId id : kavo::all_dialogs()) std::printf("%s\n", qUtf8Printable(kavo::dialog_name(id)));
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    // Just the first positional argument counts; none at all and an unknown name both end in exit
    // code 2.
    const std::optional<kavo::DialogId> id = args.isEmpty() ? std::nullopt : kavo::dialog_by_name(args.front());
    if (!id) {
        std::fprintf(stderr, "name one dialog of --list\n");
        return 2;
    }
    kavo::DialogExchange block;
    block.title = parser.value(title);
    // --dialog-title-list wins over --dialog-title when both are given.
    if (parser.isSet(title_list)) block.title = default_list(parser.value(title_list));
    const QString p = parser.value(preset);
    // The words numeric, text and all are replaced by their lists; other text, empty included,
    // goes in as it is.
    block.preset = p == u"numeric" || p == u"text" || p == u"all" ? default_list(p) : p;
    block.value1 = parser.value(value1);
    block.ema_mode = parser.isSet(ema) ? -1 : 0;

    // The host is built on the notifier, so the notifier is declared first and destroyed after it.
    kavo::MessageBoxNotifier notifier;
    kavo::QtDialogHost host(notifier);
    // The installation of $KAVO_ROOT, as the program hands it over.
    const kavo::DriveMapper drives(kavo::DriveMapper::default_root());
    const QString folder = parser.value(base);
    kavo::WavPlayer player(drives, folder);
    const kavo::Result<QString> import_file = drives.host_path(folder + QStringLiteral("\\import.inf"));
    // The callbacks capture locals of main by reference, and these are alive for the whole of
    // show(). The sound folder is listed when the callback is called, not here, and a listing or
    // an import path that fails is passed on as empty.
    host.set_environment({.sound_files =
                              [&] {
                                  const auto names = drives.list_files(folder + QStringLiteral("\\wav"));
                                  return names ? *names : QStringList{};
                              },
                          .play_sound = [&](const QString& name) { player.play(name); },
                          .import_file = import_file ? *import_file : QString()});
    // The dialog works on block itself, so the values printed below are those it left there, after
    // a cancel as well.
    const bool ok = host.show(*id, block);
    std::printf("closed=%s\n", ok ? "ok" : "cancel");
    print("title", block.title);
    print("preset", block.preset);
    print("value1", block.value1);
    print("value2", block.value2);
    print("value3", block.value3);
    print("value4", block.value4);
    for (size_t i = 0; i < block.params.size(); ++i) {
        // Empty parameters are skipped; the number in params(i) counts from 0.
        if (!block.params[i].isEmpty()) print(qPrintable(QStringLiteral("params(%1)").arg(i)), block.params[i]);
    }
    // A cancelled dialog also ends with 0; the closed= line tells the two apart.
    return 0;
}
