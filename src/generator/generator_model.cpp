/*
 * Holds the generator's settings, grids and caption and carries out the window's commands on them.
 * Edits pass their checks and questions first and change state last, so a refusal or a cancel
 * leaves everything as it was. Compiling and saving only read that state and hand it to the file
 * writers; opening reads a whole file and then applies it. load has to run first, because it fills
 * the sound list the default settings draw on.
 */
#include "generator/generator_model.h"

#include "strategy/program/line_check.h"

namespace kavo {

namespace {

constexpr const char16_t* kErrorCaption = u"錯誤";
// A token or text that would split a stored row into pieces that no longer pair.
constexpr const char16_t* kUnpairedMessage = u"條件中的文字不可包含「|」或全形空白!!";

QString fixed(const char16_t* t) { return QString::fromUtf16(t); }

}  // namespace

// The dialogs, notifier and asker are kept as references and have to outlive the model.
GeneratorModel::GeneratorModel(GeneratorSetup setup, GeneratorDialogs& dialogs, Notifier& notifier, Asker& asker)
    : setup_(std::move(setup)), dialogs_(dialogs), notifier_(notifier), asker_(asker) {}

QRandomGenerator& GeneratorModel::random() const {
    return setup_.random ? *setup_.random : *QRandomGenerator::global();
}

// setup_.drives is used without a check here and in the file commands, so the setup must supply
// it. The sound list comes before the settings because default_sound takes its first entry.
void GeneratorModel::load() {
    sound_files_ = sound_file_list(*setup_.drives, setup_.base_folder);
    settings_ = loaded_generator_settings(default_sound());
    grids_.reset();
    caption_ = fixed(kGeneratorLoadedCaption);
}

QList<TokenLine> GeneratorModel::grid_lines() const {
    QList<TokenLine> out;
    for (int i = 0; i < grids_.grid_count(); ++i) out += grids_.grid(i).lines();
    return out;
}

// The sound list is not read again; the new settings use the default sound found at load.
bool GeneratorModel::new_file() {
    if (!asker_.ask_yes_no(fixed(kDiscardQuestion), fixed(kAttentionCaption))) return false;
    caption_ = fixed(kGeneratorNewCaption);
    grids_.reset();
    settings_ = new_file_generator_settings(default_sound());
    return true;
}

// Refuses in order: an empty line silently, a line check_line rejects, a row that would not pair,
// a full grid. last_change_ is set only on success and otherwise still describes the previous
// send.
bool GeneratorModel::send(const QStringList& tokens, const QStringList& texts) {
    if (tokens.isEmpty()) return false;
    if (!check_line(tokens, LineChecker::Generator, 0, notifier_)) return false;
    const ConditionRow row = condition_row(tokens, texts);
    // The counts are compared as well as the joined row, since each token needs its own text.
    if (tokens.size() != texts.size() || !row_pairs(row)) {
        notifier_.message(fixed(kUnpairedMessage), fixed(kErrorCaption));
        return false;
    }
    const ConditionGrids::Sent sent = grids_.send(row);
    if (sent.outcome == ConditionGrids::SendOutcome::Full) {
        notifier_.message(fixed(kGridFullMessage), fixed(kErrorCaption));
        return false;
    }
    last_change_ = sent.change;
    return true;
}

// Asks only when there is something to delete. An empty GridChange means nothing was removed,
// whether for that reason or because the user declined.
GridChange GeneratorModel::delete_row(int grid) {
    if (!grids_.can_delete(grid)) return {};
    if (!asker_.ask_yes_no_without_icon(fixed(kDeleteRowQuestion), fixed(kAttentionCaption))) return {};
    return grids_.remove_marked(grid);
}

GridChange GeneratorModel::clear_grid(int grid) {
    if (!grids_.can_clear(grid)) return {};
    if (!asker_.ask_yes_no_without_icon(fixed(kClearGridQuestion), fixed(kAttentionCaption))) return {};
    return grids_.clear(grid);
}

// Gives the rows as stored, texts included, for the settings file; compile_grids gives only the
// token lines the compiler takes.
GeneratorGridRows GeneratorModel::grid_rows() const {
    GeneratorGridRows rows;
    for (int i = 0; i < kGeneratorGridCount; ++i) rows[size_t(i)] = grids_.grid(i).rows;
    return rows;
}

GeneratorGridLines GeneratorModel::compile_grids() const {
    GeneratorGridLines lines;
    for (int i = 0; i < kGeneratorGridCount; ++i) lines[size_t(i)] = grids_.grid(i).lines();
    return lines;
}

// True means the command must stop. The question appears only when the file exists, so a new path
// goes through unasked.
bool GeneratorModel::overwrite_refused(const QString& path) {
    return setup_.drives->exists(path) && !asker_.ask_yes_no(fixed(kOverwriteFileQuestion), fixed(kAttentionCaption));
}

void GeneratorModel::compile() {
    // Whatever keeps the program from being built is told before the file dialog opens.
    const Result<QList<TokenLine>> lines = compile_strategy(settings_, compile_grids());
    if (!lines) {
        notifier_.message(lines.error());
        return;
    }
    const FileChoice choice = dialogs_.choose_file(FileDialogMember::SaveProgram);
    // A cancelled dialog and a declined overwrite both end the command without a message.
    if (choice.path.isEmpty() || overwrite_refused(choice.path)) return;
    const Status written = write_compiled_program(*setup_.drives, choice.path, choice.title, settings_.general.period,
                                                  *lines, setup_.author_identity, setup_.code_page, random());
    if (!written) {
        notifier_.message(written.error(), fixed(kErrorCaption));
        return;
    }
    notifier_.message(fixed(kCompiledMessage));
}

// Unlike compile, nothing is checked before the dialog: a text that cannot be stored is found by
// write_generator_settings and told after the file was chosen.
void GeneratorModel::save() {
    const FileChoice choice = dialogs_.choose_file(FileDialogMember::SaveGeneratorSettings);
    if (choice.path.isEmpty() || overwrite_refused(choice.path)) return;
    const Status written = write_generator_settings(*setup_.drives, choice.path, choice.title, settings_, grid_rows(),
                                                    setup_.author_identity, setup_.code_page, random());
    if (!written) {
        notifier_.message(written.error(), fixed(kErrorCaption));
        return;
    }
    notifier_.message(fixed(kSavedMessage));
}

// False covers a cancelled dialog and an unreadable file; in both cases settings, grids and
// caption are unchanged.
bool GeneratorModel::open() {
    const FileChoice choice = dialogs_.choose_file(FileDialogMember::OpenGeneratorSettings);
    if (choice.path.isEmpty()) return false;
    QString path = choice.path;
    if (!path.contains(u'.')) path += QStringLiteral(".sda");
    // The whole file is read and checked before anything of the window changes.
    const Result<GeneratorFile> file = read_generator_settings(*setup_.drives, path, setup_.code_page);
    if (!file) {
        notifier_.message(file.error(), fixed(kErrorCaption));
        return false;
    }
    caption_ = fixed(kGeneratorFileCaption) + path + QStringLiteral("]");
    // Cannot fail, so the caption set just above always belongs to a file that was accepted.
    apply_generator_file(*file, settings_, grids_);
    return true;
}

}  // namespace kavo
