/*
 * Carries out the sniper window's commands on the state kept here: settings, two condition lists,
 * the chosen condition and the parameter texts. A condition travels from choose() through send()
 * into the grids; compile() turns settings and grids into the program file, while save() and
 * open() exchange them with a settings file. Choosing works only after load() has been followed by
 * fill_catalogue(). Commands that can fail report through the notifier, and their return values
 * only tell the window whether something changed.
 */
#include "sniper/sniper_model.h"

#include "generator/generator_files.h"
#include "generator/generator_settings.h"
#include "program_files/file_dialogs.h"
#include "sniper/sniper_compile.h"

namespace kavo {

namespace {

constexpr const char16_t* kErrorCaption = u"錯誤";

QString fixed(const char16_t* t) { return QString::fromUtf16(t); }

}  // namespace

// The dialogs, notifier and asker are kept as references and must outlive the model. setup_ is
// filled before load() reads it.
SniperModel::SniperModel(SniperSetup setup, GeneratorDialogs& dialogs, Notifier& notifier, Asker& asker)
    : setup_(std::move(setup)), dialogs_(dialogs), notifier_(notifier), asker_(asker) {
    load();
}

QRandomGenerator& SniperModel::random() const { return setup_.random ? *setup_.random : *QRandomGenerator::global(); }

void SniperModel::load() {
    // A setup without drives gives an empty list here; saving, opening and writing a compiled
    // program need the drives set.
    sound_files_ = setup_.drives ? sound_file_list(*setup_.drives, setup_.base_folder) : QStringList{};
    // value(0) gives an empty name when no sound was found, so both sound boxes then start empty.
    settings_ = loaded_sniper_settings(sound_files_.value(0));
    grids_.reset();
    catalogue_ready_ = false;
    chosen_ = nullptr;
    parameters_ = QStringList(kSniperParameterBoxes, QStringLiteral("10"));
    last_change_ = {};
}

bool SniperModel::choose(const QString& node_label) {
    if (!catalogue_ready_) return false;
    const SniperCondition* c = find_sniper_condition(node_label);
    if (!c) return false;
    chosen_ = c;
    return true;
}

bool SniperModel::send() {
    // Cleared first, so that after a refusal last_change() does not still report the rows of an
    // earlier send.
    last_change_ = {};
    if (!chosen_) return false;
    const int n = int(sniper_condition_parameters(*chosen_).size());
    // Only the first n boxes are passed: a condition with two parameters gets boxes 0 and 1, and
    // text left in the other four cannot cause a refusal.
    const Result<ConditionRow> row = compose_sniper_condition(*chosen_, settings_.period, parameters_.mid(0, n));
    if (!row) {
        notifier_.message(row.error());
        return false;
    }
    const ConditionGrids::Sent sent = grids_.send(*row);
    if (sent.outcome == ConditionGrids::SendOutcome::Full) {
        notifier_.message(fixed(kGridFullMessage), fixed(kErrorCaption));
        return false;
    }
    last_change_ = sent.change;
    return true;
}

GridChange SniperModel::delete_row(int grid) {
    // Tested before the question, so the user is not asked about a deletion that cannot happen. An
    // empty change tells the caller that no row moved.
    if (!grids_.can_delete(grid)) return {};
    if (!asker_.ask_yes_no_without_icon(fixed(kDeleteRowQuestion), fixed(kAttentionCaption))) return {};
    return grids_.remove_marked(grid);
}

GridChange SniperModel::clear_grid(int grid) {
    if (!grids_.can_clear(grid)) return {};
    if (!asker_.ask_yes_no_without_icon(fixed(kClearGridQuestion), fixed(kAttentionCaption))) return {};
    return grids_.clear(grid);
}

bool SniperModel::new_file() {
    if (!asker_.ask_yes_no(fixed(kDiscardQuestion), fixed(kAttentionCaption))) return false;
    // The old settings are passed in because the direction and sound names are carried over. The
    // chosen condition, parameter texts and program title are not reset.
    settings_ = new_file_sniper_settings(settings_);
    grids_.reset();
    return true;
}

SniperGridRows SniperModel::grid_rows() const {
    SniperGridRows rows;
    for (int i = 0; i < kSniperGridCount; ++i) rows[size_t(i)] = grids_.grid(i).rows;
    return rows;
}

// Grid 0 supplies the entry conditions and grid 1 the exit conditions, matching the order in the
// settings file.
void SniperModel::compile() {
    const Result<QList<TokenLine>> lines =
        compile_day_trade(settings_, grids_.grid(0).lines(), grids_.grid(1).lines());
    // Only this kind is shown in its own words. Any other compile failure is passed on as a Status
    // below and ends in the same general message as a failed write.
    if (!lines && lines.kind() == ErrorKind::InvalidArgument) {
        notifier_.message(lines.error());
        return;
    }
    const QString path = setup_.base_folder + u'\\' + fixed(kSniperProgramFile);
    const QString title = program_title_.isEmpty() ? fixed(kSniperDefaultTitle) : program_title_;
    // The running copies read the program only when the day-trade strategy starts, and the file is
    // replaced whole, so none of them meets half a program.
    const Status written = lines ? write_day_trade_program(*setup_.drives, path, title, settings_, *lines,
                                                           setup_.author_identity, setup_.code_page, random())
                                 : Status(lines.failure());
    if (!written) {
        notifier_.message_with_icon(NoticeIcon::information, fixed(kSniperCompileFailed), fixed(kErrorCaption));
        return;
    }
    notifier_.message(fixed(kSniperReadyMessage));
}

void SniperModel::save() {
    const FileChoice choice = dialogs_.choose_file(FileDialogMember::SaveSniperSettings);
    // An empty path means no file was chosen; nothing is written and no message appears.
    if (choice.path.isEmpty()) return;
    if (setup_.drives->exists(choice.path) &&
        !asker_.ask_yes_no(fixed(kOverwriteFileQuestion), fixed(kAttentionCaption)))
        return;
    const Status written = write_sniper_settings(*setup_.drives, choice.path, choice.title, settings_, grid_rows(),
                                                 setup_.author_identity, setup_.code_page, random());
    if (!written) {
        notifier_.message(written.error(), fixed(kErrorCaption));
        return;
    }
    // A title the file refused would refuse every compile after it.
    program_title_ = choice.title;
    notifier_.message(fixed(kSavedMessage));
}

bool SniperModel::open() {
    const FileChoice choice = dialogs_.choose_file(FileDialogMember::OpenSniperSettings);
    if (choice.path.isEmpty()) return false;
    QString path = choice.path;
    if (!path.contains(u'.')) path += QStringLiteral(".qda");
    // The whole file is read and checked before anything of the window changes.
    const Result<SniperFile> file = read_sniper_settings(*setup_.drives, path, setup_.code_page);
    if (!file) {
        notifier_.message(file.error(), fixed(kErrorCaption));
        return false;
    }
    // Only settings and lists are replaced; program_title_ keeps the title of the last save, so a
    // compile after opening does not take one from the opened file.
    apply_sniper_file(*file, settings_, grids_);
    return true;
}

// Applies the same check as write_sniper_settings(), so a text accepted while typing is not
// refused by it on saving.
std::optional<QString> SniperModel::typed_text_refusal(const QString& text) { return stored_text_refusal(text); }

}  // namespace kavo
