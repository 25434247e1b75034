/*
 * Holds the state and rules of four dialogs, apart from any window. Each model's load sets
 * defaults, calls reopen_entries on its entries and clears the result fields of the exchange
 * block; the setters then change the entries, and ok checks them, writes the results to the block
 * and hands the entries to keep_entries. A refusal in ok tells the notifier and returns false
 * before the block is written. make_action_model picks the model for a dialog id.
 */
#include "dialogs/action_models.h"

#include "common/basic_number.h"
#include "dialogs/dialog_encodings.h"
#include "strategy/program/payload_items.h"

#include <algorithm>

namespace kavo {

namespace {

// Puts kBlankRun spaces between "第" and the tail, the place in the caption where the count
// belongs.
QString blanks_caption(const char16_t* tail) { return QStringLiteral("第") + QString(PositionItemModel::kBlankRun, u' ') + QString::fromUtf16(tail); }

// The name must match a list entry exactly, including the marking that offered_names gives to
// declared names.
bool listed_or_number(const QStringList& names, const QString& text) {
    return names.contains(text) || reads_as_number(text);
}

}  // namespace

// Declared names arrive in value1, the same field that ok later fills with its result, so this
// must run before a load clears value1.
QStringList offered_names(const DialogExchange& block) {
    QStringList names = split_list(block.preset, kNameListSeparator);
    for (const QString& n : declared_names(block.value1)) names << marked_declared(n);
    return names;
}

// Position items.

QString PositionItemModel::caption(int item) {
    switch (item) {
    case 0: return QStringLiteral("平均成本價位");
    case 1: return QStringLiteral("批次");
    case 2: return QStringLiteral("倉位多空");
    case 3: return QStringLiteral("口數");
    case 4: return blanks_caption(u"次成本價位");
    case 5: return blanks_caption(u"次建倉日期");
    case 6: return blanks_caption(u"次建倉時間");
    case 7: return blanks_caption(u"次剩餘口數");
    case 8: return blanks_caption(u"次建倉K線序號");
    case 9: return blanks_caption(u"次建倉暫結績效");
    case 10: return QStringLiteral("總暫結績效");
    case 11: return blanks_caption(u"次交易最大獲利");
    }
    return {};
}

// Maps an item to the count box that belongs to it: items 4 to 9 use boxes 0 to 5, so item 7 has
// box 3, and item 11 uses box 6. The others, item 10 among them, have no box and give -1.
int PositionItemModel::box_of(int item) {
    if (item >= 4 && item <= 9) return item - 4;
    return item == 11 ? 6 : -1;
}

void PositionItemModel::load(DialogExchange& block) {
    names_ = offered_names(block);
    chosen_ = 0;
    // The defaults go in before reopen_entries is handed the same variables; set afterwards, they
    // would overwrite anything it puts there.
    boxes_.fill(QStringLiteral("1"));
    reopen_entries(block, id(), chosen_, boxes_);
    block.value1.clear();
    // This also serves the items without a count box, for which ok leaves params[1] alone.
    block.params[1] = QStringLiteral("1");
}

void PositionItemModel::choose(int item) {
    if (item >= 0 && item < kItems) chosen_ = item;
}

void PositionItemModel::type(int box, const QString& text) {
    if (box >= 0 && box < kBoxes) boxes_[size_t(box)] = text;
}

bool PositionItemModel::ok(DialogExchange& block, Notifier& notifier) {
    const int box = box_of(chosen_);
    // Only the box of the chosen item is checked, so an unusable text left in another box does not
    // block the dialog.
    if (box >= 0) {
        const QString& text = boxes_[size_t(box)];
        if (!listed_or_number(names_, text)) {
            notifier.message(QStringLiteral("次數必須是數字!!"));
            return false;
        }
        block.params[1] = text;
    }
    block.value1 = payload::encode_position_item(chosen_, caption(chosen_));
    keep_entries(block, id(), chosen_, boxes_);
    return true;
}

// Command-file template.

const std::vector<CommandTemplateModel::Button>& CommandTemplateModel::buttons() {
    // The table is built once, on the first call, and a button's number is its index. Slots 0 to
    // 19 are time fields, 20 to 31 Va to Vl, 32 to 41 S1$ to S10$, 44 to 68 the literal characters
    // and 71 to 80 the digits. Slots 69 and 70 stay empty, and press ignores a button without a
    // caption.
    static const std::vector<Button> all = [] {
        std::vector<Button> b(81);
        const char16_t* const times[] = {
            u"y (太陽曰)", u"yy (西元2碼)", u"yyyy (西元4碼)", u"e (民國年)", u"m (月,不補0)", u"mm (月,2碼補0)",
            u"mmm (月,Jan~Dec)", u"mmmm (月,英文)", u"d (日,不補0)", u"dd (日,2碼補0)", u"ddd (Sun~Sat)",
            u"dddd (星期英文)", u"h (時,不補0)", u"hh (時,2碼補0)", u"n (分,不補0)", u"nn (分,2碼補0)", u"s (秒,不補0)",
            u"ss (秒,2碼補0)", u"w (星期,1~7)", u"ww (第幾週)"};
        auto field = [](const QString& name) { return u'[' + name + u']'; };
        for (int i = 0; i < 20; ++i) {
            const QString caption = QString::fromUtf16(times[i]);
            // The field name is the caption up to its first blank: "yy (西元2碼)" inserts "[yy]".
            b[size_t(i)] = {caption, field(caption.section(u' ', 0, 0))};
        }
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("V") + QChar(u'a' + i);
            b[size_t(20 + i)] = {name, field(name)};
        }
        for (int i = 0; i < 10; ++i) {
            const QString name = QStringLiteral("S%1$").arg(i + 1);
            b[size_t(32 + i)] = {name, field(name)};
        }
        b[kBackspace] = {QStringLiteral("←"), QString()};
        b[43] = {QStringLiteral("Enter"), field(QStringLiteral("Enter"))};
        const QString literals = QStringLiteral("□/,+-_$%*\"'<>.=()#@;?!^\\:");
        // The 25 literals must end before slot 71, where the digits start; a longer string would
        // have its tail overwritten by them.
        for (int i = 0; i < literals.size(); ++i) b[size_t(44 + i)] = {literals.mid(i, 1), literals.mid(i, 1)};
        for (int i = 0; i <= 9; ++i) b[size_t(71 + i)] = {QString::number(i), QString::number(i)};
        return b;
    }();
    return all;
}

QStringList CommandTemplateModel::count_items() { return {QStringLiteral("單次"), QStringLiteral("不限")}; }

void CommandTemplateModel::load(DialogExchange& block) {
    pieces_.clear();
    path_.clear();
    count_ = count_items().front();
    path_refused_ = false;
    reopen_entries(block, id(), pieces_, path_, count_);
    block.value1.clear();
}

bool CommandTemplateModel::press(int button, Notifier& notifier) {
    if (button < 0 || button >= int(buttons().size()) || buttons()[size_t(button)].caption.isEmpty()) return false;
    // Handled ahead of the checks below, so a full template can still be shortened. It takes away
    // a whole piece, such as "[yyyy]", not one character, and succeeds even when nothing is left
    // to remove.
    if (button == kBackspace) {
        if (!pieces_.isEmpty()) pieces_.removeLast();
        return true;
    }
    const QString& piece = buttons()[size_t(button)].piece;
    // The template is one token's payload: a character no token carries is refused at the press.
    if (const std::optional<Refusal> r = text_refusal(piece, TextRule::token)) {
        notifier.message(r->message);
        return false;
    }
    // The limit counts pieces, not characters: "[yyyy]" and "/" count as one each.
    if (pieces_.size() >= kMaxPieces) {
        notifier.message(QStringLiteral("命令檔格式最多%1個項目!!").arg(kMaxPieces));
        return false;
    }
    pieces_.append(piece);
    return true;
}

bool CommandTemplateModel::choose_count(const QString& item) {
    if (!count_items().contains(item)) return false;
    count_ = item;
    return true;
}

bool CommandTemplateModel::ok(DialogExchange& block, Notifier& notifier) {
    // Set before the checks so that both refusals leave it standing; it is cleared once the path
    // has passed.
    path_refused_ = true;
    if (path_.isEmpty()) {
        notifier.message(QStringLiteral("尚未輸入命令檔路徑!!"));
        return false;
    }
    if (const std::optional<Refusal> r = text_refusal(path_, TextRule::token)) {
        notifier.message(r->message);
        return false;
    }
    path_refused_ = false;
    block.value1 = template_text();
    // Only the result gets backslashes: "D:/a/b.txt" goes out as "D:\a\b.txt", while path_, and
    // with it the kept entry, stays as typed.
    block.value2 = QString(path_).replace(u'/', u'\\');
    block.value3 = count_;
    keep_entries(block, id(), pieces_, path_, count_);
    return true;
}

// Trigger rows.

std::vector<int> TriggerModel::row_boxes(int row) {
    // The order within a row matters: ok writes the boxes to params[1], params[2] and params[3] in
    // this order.
    switch (row) {
    case 0: return {0, 1, 2};
    case 1: return {3, 4};
    case 2: return {5, 6, 7};
    case 3: return {8, 9};
    }
    return {};
}

// An empty list marks a box for free text. set_box and ok both tell the two sorts of box apart by
// this.
QStringList TriggerModel::box_items(int box) {
    switch (box) {
    case 0: return {QStringLiteral("單一筆單"), QStringLiteral("平均成本")};
    case 1: return {QStringLiteral("虧損"), QStringLiteral("獲利")};
    case 3:
    case 8: return {QStringLiteral("大於"), QStringLiteral("小於")};
    case 6: return {QStringLiteral("高點下跌"), QStringLiteral("低點上漲")};
    }
    return {};
}

// A box without a typed default starts with the first item of its list. Each box therefore needs
// an entry here or in box_items, since front() must not be called on an empty list.
QString TriggerModel::box_default(int box) {
    switch (box) {
    case 2: return QStringLiteral("30");
    case 4: return QStringLiteral("7000");
    case 5: return QStringLiteral("10");
    case 7: return QStringLiteral("30");
    case 9: return QStringLiteral("10");
    }
    return box_items(box).front();
}

void TriggerModel::load(DialogExchange& block) {
    names_ = offered_names(block);
    row_ = 0;
    for (int b = 0; b < kBoxes; ++b) boxes_[size_t(b)] = box_default(b);
    reopen_entries(block, id(), row_, boxes_);
    block.value1.clear();
}

// Only the boxes of the chosen row are enabled; with row 1 chosen these are 3 and 4, and set_box
// refuses the rest.
bool TriggerModel::box_enabled(int box) const {
    const std::vector<int> mine = row_boxes(row_);
    return std::find(mine.begin(), mine.end(), box) != mine.end();
}

void TriggerModel::choose_row(int row) {
    if (row >= 0 && row < kRows) row_ = row;
}

bool TriggerModel::set_box(int box, const QString& text) {
    if (box < 0 || box >= kBoxes || !box_enabled(box)) return false;
    const QStringList items = box_items(box);
    if (!items.isEmpty() && !items.contains(text)) return false;
    boxes_[size_t(box)] = text;
    return true;
}

bool TriggerModel::ok(DialogExchange& block, Notifier& notifier) {
    for (int box : row_boxes(row_)) {
        // List boxes need no number check, as set_box takes only texts from their list.
        if (!box_items(box).isEmpty()) continue;
        const QString& text = boxes_[size_t(box)];
        if (!listed_or_number(names_, text)) {
            notifier.message(box == 5 ? QStringLiteral("K線數必須是數字!!")
                             : box == 9 ? QStringLiteral("均線必須是數字!!")
                                        : QStringLiteral("點數必須是數字!!"));
            return false;
        }
    }
    const std::vector<int> boxes = row_boxes(row_);
    // Rows with two boxes fill the third parameter with "0", so no value of an earlier choice
    // remains. Row 1 with its defaults gives "大於", "7000" and "0".
    for (size_t k = 0; k < 3; ++k) {
        block.params[k + 1] = k < boxes.size() ? boxes_[size_t(boxes[k])] : QStringLiteral("0");
    }
    block.value1 = QString::number(row_);
    keep_entries(block, id(), row_, boxes_);
    return true;
}

// DDE source.

void ImportSourceModel::load(DialogExchange& block) {
    // The index in this list is what bar_ stores: 0 is the blank, 1 to 9 the earlier bars and 10
    // to 35 Va to Vz, so first_declared_ is 36. The declared names come from value1 and must be
    // read before it is cleared below.
    bars_ = QStringList{QStringLiteral(" ")};
    for (int i = 1; i <= 9; ++i) bars_ << QStringLiteral("前%1").arg(i);
    for (char16_t c = u'a'; c <= u'z'; ++c) bars_ << QStringLiteral("V") + QChar(c);
    first_declared_ = int(bars_.size());
    bars_ += declared_names(block.value1);
    bar_ = 0;
    name_.clear();
    topic_.clear();
    item_.clear();
    refused_ = Box::none;
    sources_.clear();
    store_failure_.clear();
    if (environment_ && !environment_->import_file.isEmpty()) {
        Result<QList<ImportSource>> read = read_import_sources(environment_->import_file, environment_->code_page);
        if (read) {
            sources_ = *read;
        } else {
            // A failed read does not stop the dialog from opening; the message is kept and ok
            // refuses with it.
            store_failure_ = read.error();
        }
    }
    reopen_entries(block, id(), bar_, name_, topic_, item_);
    block.value1.clear();
    block.value2.clear();
    block.value3.clear();
    block.value4.clear();
}

QStringList ImportSourceModel::source_names() const {
    QStringList names;
    for (const ImportSource& s : sources_) names << s.name;
    return names;
}

bool ImportSourceModel::choose_bar(int index) {
    if (index < 0 || index >= bars_.size()) return false;
    bar_ = index;
    return true;
}

void ImportSourceModel::pick_name(int index) {
    if (index < 0 || index >= sources_.size()) return;
    // When several sources share a name, the first of them is taken, whichever was picked.
    const QString name = sources_[index].name;
    for (const ImportSource& s : sources_) {
        if (s.name != name) continue;
        name_ = s.name;
        topic_ = s.topic;
        item_ = s.item;
        return;
    }
}

bool ImportSourceModel::ok(DialogExchange& block, Notifier& notifier) {
    // Records which box is at fault and tells the user; it returns false so that each check can
    // leave ok in one statement.
    auto refuse = [&](Box box, const QString& message) {
        refused_ = box;
        notifier.message(message);
        return false;
    };
    if (topic_.isEmpty()) return refuse(Box::topic, QStringLiteral("LinkTopic欄位不可空白"));
    if (item_.isEmpty()) return refuse(Box::item, QStringLiteral("LinkItem欄位不可空白"));
    if (name_.isEmpty()) return refuse(Box::name, QStringLiteral("資訊名稱欄位不可空白"));
    if (const std::optional<Refusal> r = text_refusal(topic_, TextRule::dde_topic)) return refuse(Box::topic, r->message);
    if (const std::optional<Refusal> r = text_refusal(item_, TextRule::slash_joined)) return refuse(Box::item, r->message);
    if (const std::optional<Refusal> r = text_refusal(name_, TextRule::slash_joined)) return refuse(Box::name, r->message);
    if (environment_ && !environment_->import_file.isEmpty()) {
        // After a failed read sources_ is empty, and writing it back would replace the stored list
        // with this single entry.
        if (!store_failure_.isEmpty()) return refuse(Box::name, store_failure_);
        // The change is made on a copy, and sources_ takes it over only after the file is written,
        // so a refusal leaves the list in memory as it was.
        QList<ImportSource> kept = sources_;
        if (!remember_source(kept, {name_, topic_, item_})) {
            return refuse(Box::name, QStringLiteral("引入資訊最多%1筆，無法再新增!!").arg(kMaxImportSources));
        }
        if (Status written = write_import_sources(environment_->import_file, kept, environment_->code_page); !written) {
            return refuse(Box::name, written.error());
        }
        sources_ = kept;
    }
    refused_ = Box::none;
    // Indexes from first_declared_ on are declared names and go out marked, in the form
    // offered_names uses; the built-in entries go out as listed.
    block.value1 = bar_ >= first_declared_ ? marked_declared(bars_[bar_]) : bars_[bar_];
    block.value2 = topic_;
    block.value3 = item_;
    block.value4 = name_;
    keep_entries(block, id(), bar_, name_, topic_, item_);
    return true;
}

// Gives a null pointer for an id that has no model here, so the caller must check the result. Only
// the import model is given the environment, from which it takes the path and code page of its
// file.
std::unique_ptr<DialogModel> make_action_model(DialogId id, const DialogEnvironment* environment) {
    switch (id) {
    case DialogId::Input54: return std::make_unique<PositionItemModel>();
    case DialogId::Input60: return std::make_unique<CommandTemplateModel>();
    case DialogId::Input64: return std::make_unique<TriggerModel>();
    case DialogId::Input69: return std::make_unique<ImportSourceModel>(environment);
    default: return nullptr;
    }
}

}  // namespace kavo
