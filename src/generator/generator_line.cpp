/*
 * Keeps one line of tokens with a caret, lays it out for drawing, and inserts or replaces tokens
 * through the catalogue. Tokens and texts are two lists changed in step at the same index. The
 * caret counts from 1, so the token after it sits at index cursor_ - 1.
 */
#include "generator/generator_line.h"

#include "catalogue/catalogue.h"
#include "common/notifier.h"
#include "strategy/program/token_payload.h"

namespace kavo {

// With three tokens and the caret at 2, the new token lands at index 1 and the caret moves to 3,
// still before the token it stood at.
bool GeneratorLine::insert(const Token& token, const QString& text) {
    if (tokens_.size() >= kMaxLineTokens) return false;
    tokens_.insert(cursor_ - 1, token);
    texts_.insert(cursor_ - 1, text);
    ++cursor_;
    return true;
}

void GeneratorLine::delete_after() {
    if (cursor_ > count()) return;
    tokens_.removeAt(cursor_ - 1);
    texts_.removeAt(cursor_ - 1);
}

void GeneratorLine::delete_before() {
    if (cursor_ < 2) return;
    --cursor_;
    tokens_.removeAt(cursor_ - 1);
    texts_.removeAt(cursor_ - 1);
}

void GeneratorLine::left() { cursor_ = std::max(1, cursor_ - 1); }
void GeneratorLine::right() { cursor_ = std::min(count() + 1, cursor_ + 1); }
void GeneratorLine::home() { cursor_ = 1; }
void GeneratorLine::end() { cursor_ = count() + 1; }

void GeneratorLine::clear() {
    tokens_.clear();
    texts_.clear();
    cursor_ = 1;
}

void GeneratorLine::load(const QStringList& tokens, const QStringList& texts) {
    const QStringList& line = tokens;
    tokens_ = line.mid(0, kMaxLineTokens);  // a list of tokens, not a token's characters
    // Surplus texts are dropped and the loop below fills in missing ones, so both lists end up
    // equally long.
    texts_ = texts.mid(0, tokens_.size());
    while (texts_.size() < tokens_.size()) texts_.append(QString());
    cursor_ = 1;
}

std::optional<int> GeneratorLine::code_after_caret() const {
    if (cursor_ > count()) return std::nullopt;
    return function_code(tokens_[cursor_ - 1]);
}

// The insert left the caret just before the old token, so delete_after removes exactly that one.
void GeneratorLine::finish_edit(int count_before) {
    if (count() > count_before) delete_after();
}

GeneratorLineLayout lay_out_generator_line(const GeneratorLine& line, const TextMeasurer& measurer, int box_width) {
    GeneratorLineLayout out;
    int x = 20;
    int y = 30;
    int r = 1;
    QString row;
    auto put = [&](QChar c) {
        row += c;
        x += measurer.width(QString(c));
        // Tested after the character is added, so a row may pass the limit, 4745 for the default
        // width, by that last character. The second row then starts at y 230.
        if (x > box_width - 250) {
            out.rows.append(row);
            row.clear();
            x = 20;
            y = 30 + 200 * r++;
        }
    };
    for (int i = 1; i <= line.count(); ++i) {
        if (i == line.cursor()) {
            out.caret_x = x;
            out.caret_y = y;
        }
        for (QChar c : line.texts()[i - 1]) put(c);
        put(QChar(kGeneratorTextSeparator));
    }
    // A caret at the end matches no token in the loop.
    if (line.cursor() == line.count() + 1) {
        out.caret_x = x;
        out.caret_y = y;
    }
    // An empty line still yields one row, while a text ending just at a wrap adds no empty one.
    if (!row.isEmpty() || out.rows.isEmpty()) out.rows.append(row);
    return out;
}

bool press_generator_code(GeneratorLine& line, PaletteCatalogue* catalogue, Notifier* notifier, int code,
                          const QString& preset) {
    if (!catalogue || !catalogue->has_member(code)) return false;
    const std::optional<Composed> composed = catalogue->ask(code, preset);
    if (!composed) return false;
    if (line.insert(composed->token, composed->text)) return true;
    if (notifier) notifier->message(QString::fromUtf16(kGeneratorLineFull), QString::fromUtf16(kCatalogueCaption));
    return false;
}

void edit_generator_token(GeneratorLine& line, PaletteCatalogue* catalogue, Notifier* notifier) {
    const std::optional<int> code = line.code_after_caret();
    if (!code) return;
    // The count, not the result of the press, tells finish_edit whether a token went in.
    const int before = line.count();
    press_generator_code(line, catalogue, notifier, *code);
    line.finish_edit(before);
}

}  // namespace kavo
