#include "install/installation.h"

#include "common/roc_date.h"
#include "generator/generator_files.h"
#include "generator/strategy_compile.h"
#include "marketdata/connection_code.h"
#include "marketdata/history_tables.h"
#include "platform/durable_file.h"
#include "platform/install_config.h"
#include "platform/settings_table.h"
#include "platform/virtual_drive.h"
#include "settings/password_hash.h"
#include "sniper/sniper_catalogue.h"
#include "sniper/sniper_compile.h"
#include "sniper/sniper_files.h"
#include "strategy/program/function_codes.h"
#include "strategy/program/payload_codec.h"
#include "strategy/program/program_file.h"
#include "strategy/program/token_payload.h"
#include "strategy/render/token_renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kavo {

namespace {

using db::ColumnDef;
using db::Database;

const QString kText = QStringLiteral("TEXT");
const QString kSingle = QStringLiteral("REAL");
const QString kDouble = QStringLiteral("REAL");
const QString kInt16 = QStringLiteral("SMALLINT");
const QString kInt32 = QStringLiteral("INTEGER");

ColumnDef col(const char* name, const QString& type, const char* default_sql = nullptr) {
    return {QLatin1String(name), type, default_sql ? QLatin1String(default_sql) : QString()};
}

QString random_digits(int count) {
    QString digits;
    for (int i = 0; i < count; ++i) digits += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return digits;
}

QString random_key() {
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

QString demo_address(int port_base, int offset) {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_base + offset);
}

InstallConfig new_config(int password_iterations, int demo_port) {
    InstallConfig config;
    config.db_key = random_key();
    config.code_page = QStringLiteral("Big5");
    config.data_site = demo_address(demo_port, 2);
    // The remote SQL hosts of a demo installation are on this machine.
    for (int host = 1; host <= 4; ++host) {
        config.default_connection_codes[host - 1] =
            *encode_connection_code(connection_code_variant(host), QStringLiteral("127.0.0.1"));
    }
    // The lock is off on a new installation; the default password is only known through its hash.
    config.default_password_hint = QStringLiteral("請輸入三位數字密碼");
    config.default_password_hash = hash_password(random_digits(3), password_iterations);
    config.default_sms_account = QStringLiteral("kavo_user");
    config.default_sms_password = random_digits(6);
    config.default_mobile = QStringLiteral("0900000000");
    config.sms_gateway = demo_address(demo_port, 3);
    // The demo's quote server answers the training site's pages too.
    config.training_site = demo_address(demo_port, 0);
    config.member_code = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return config;
}

Status create_tables(Database& database, const QList<QPair<QString, QList<ColumnDef>>>& tables) {
    for (const auto& [name, columns] : tables) {
        if (Status done = database.create_table(name, columns); !done) return done;
    }
    return {};
}

Status fill_settings(Database& database, int demo_port) {
    if (Status done = SettingsTable::create(database); !done) return done;
    SettingsTable table(database);
    for (int i = 1; i <= 3; ++i) {
        if (Status done = table.save(QStringLiteral("user%1").arg(i), {QStringLiteral("0"), {}, i, {}}); !done) {
            return done;
        }
    }
    if (Status done = table.save(QStringLiteral("site1"), {demo_address(demo_port, 0), {}, {}, {}}); !done) {
        return done;
    }
    if (Status done = table.save(QStringLiteral("site2"), {demo_address(demo_port, 1), {}, {}, {}}); !done) {
        return done;
    }
    // The custom DDE source reads the simulator's items of the near TX contract.
    const char* dde[] = {"KAVOQ|QUOTE", "TX.price", "TX.total_volume", "TX.clock"};
    for (int i = 0; i < 4; ++i) {
        if (Status done = table.save(QStringLiteral("dde%1").arg(i + 1), {QLatin1String(dde[i]), {}, {}, {}}); !done) {
            return done;
        }
    }
    return {};
}

// Trade concentrations for the demos. The runs look up the empty stock code at the newest daily
// close, which is 0 while the day window holds no bars, so that code has levels a few ticks
// around 0; a sample stock has levels around 50, where the tick changes.
Status insert_sample_concentrations(Database& comb) {
    struct Level {
        const char* stock;
        double price;
        double weight;
    };
    static const Level levels[] = {
        {"", -0.03, 2.5},      {"", -0.02, 4.0},      {"", -0.01, 7.5},      {"", 0.00, 12.0},
        {"", 0.01, 8.5},       {"", 0.02, 5.0},       {"", 0.03, 3.0},       {"1101", 49.90, 3.5},
        {"1101", 49.95, 6.0},  {"1101", 50.00, 11.0}, {"1101", 50.10, 7.0},  {"1101", 50.20, 4.5},
    };
    Result<db::Transaction> tx = comb.begin();
    if (!tx) return tx.failure();
    for (const Level& level : levels) {
        Result<db::Statement> insert = comb.prepare(QStringLiteral("INSERT INTO pres (stk_no, price, wt) VALUES (?, ?, ?)"));
        if (!insert) return insert.failure();
        insert->bind(1, level.stock).bind(2, double(float(level.price))).bind(3, double(float(level.weight)));
        if (Status done = insert->run(); !done) return done;
    }
    return tx->commit();
}

// The weighted index's change points of every demo day: the change of the day's last bar.
Status insert_sample_index_changes(Database& user, const QList<SampleBar>& bars) {
    QMap<int, float> day_changes;
    for (const SampleBar& bar : bars) day_changes[bar.date] = bar.change;  // the bars run oldest first
    Result<QString> table = db::quoted_identifier(QStringLiteral("000"));
    if (!table) return table.failure();
    Result<db::Transaction> tx = user.begin();
    if (!tx) return tx.failure();
    for (auto day = day_changes.cbegin(); day != day_changes.cend(); ++day) {
        const std::optional<QString> date = roc_date_text(day.key());
        if (!date) return fail(QStringLiteral("日期錯誤：%1").arg(day.key()));
        Result<db::Statement> insert = user.prepare(QStringLiteral("INSERT INTO %1 (stk_date, stk_diff) VALUES (?, ?)").arg(*table));
        if (!insert) return insert.failure();
        insert->bind(1, *date).bind(2, double(day.value()));
        if (Status done = insert->run(); !done) return done;
    }
    return tx->commit();
}

QList<ColumnDef> perform_columns() {
    return {col("seq", kInt32),     col("kind", kInt16),    col("in_date", kSingle), col("in_tme", kSingle),
            col("in_k", kSingle),   col("in_prc", kSingle), col("out_date", kSingle), col("out_tme", kSingle),
            col("out_k", kInt32),   col("out_prc", kSingle), col("qty", kSingle),    col("profit", kSingle)};
}

QList<ColumnDef> optm_columns() {
    QList<ColumnDef> columns;
    for (int i = 1; i <= 6; ++i) columns.append({QStringLiteral("par%1").arg(i), kSingle, {}});
    for (int i = 1; i <= 75; ++i) columns.append({QStringLiteral("fld%1").arg(i), kDouble, {}});
    columns << col("prg", kText) << col("prod", kText) << col("m1", kText) << col("period", kText);
    return columns;
}

QList<ColumnDef> msg_columns() {
    return {col("auth_str", kText), col("prg", kText), col("dte", kText),
            col("seq", kInt16),     col("tme", kText), col("msg", kText)};
}

QList<ColumnDef> board_columns() {
    return {col("msg_date", kText), col("seq", kInt16), col("msg_txt", kText), col("level", kText)};
}

// ---- sounds: 16-bit mono PCM ------------------------------------------------------------------

constexpr int kRate = 22050;

struct Note {
    double frequency;
    double start;     // seconds
    double length;
    double decay;     // per second; 0 keeps the level
};

QByteArray wave_file(const QList<Note>& notes, double seconds) {
    const int frames = int(seconds * kRate);
    QList<double> mix(frames, 0.0);
    for (const Note& note : notes) {
        const int first = int(note.start * kRate);
        const int count = int(note.length * kRate);
        for (int i = 0; i < count && first + i < frames; ++i) {
            const double t = double(i) / kRate;
            const double attack = std::min(1.0, t / 0.005);
            const double release = std::min(1.0, (note.length - t) / 0.01);
            const double level = attack * release * std::exp(-note.decay * t);
            mix[first + i] += level * (std::sin(2 * M_PI * note.frequency * t) +
                                       0.3 * std::sin(4 * M_PI * note.frequency * t));
        }
    }
    QByteArray data(frames * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        const double v = std::clamp(mix[i] * 0.35, -1.0, 1.0);
        qToLittleEndian<qint16>(qint16(std::lround(v * 32767)), data.data() + 2 * i);
    }
    QByteArray file;
    auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); file.append(b, 4); };
    auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); file.append(b, 2); };
    file.append("RIFF");
    put32(36 + data.size());
    file.append("WAVEfmt ");
    put32(16);
    put16(1);            // PCM
    put16(1);            // mono
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    file.append("data");
    put32(data.size());
    file.append(data);
    return file;
}

Status write_file(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(QStringLiteral("無法寫入檔案：%1").arg(path));
    }
    return {};
}

Status build_folder(const QString& folder, const InstallConfig& config, const InstallationOptions& options) {
    auto say = [&](const QString& what) {
        if (options.progress) options.progress(what);
    };
    const QString key = config.db_key;
    auto create = [&](const char* name) {
        return Database::open(folder + QLatin1Char('/') + QLatin1String(name), key, Database::Mode::Create,
                              QString::fromUtf16(kInstallFolder) + QLatin1Char('\\') + QLatin1String(name));
    };

    say(QStringLiteral("產生範例K線"));
    const QList<SampleBar> bars = generate_sample_bars(options.bars);

    say(QStringLiteral("建立 qupon.fan"));
    Result<Database> settings = create("qupon.fan");
    if (!settings) return settings.failure();
    if (Status done = fill_settings(*settings, options.demo_port); !done) return done;
    for (const char* table : {"tx5", "te5", "tf5", "mtx5"}) {
        if (Status done = create_history_table(*settings, QLatin1String(table)); !done) return done;
    }
    if (Status done = insert_bars(*settings, QStringLiteral("tx5"), bars); !done) return done;
    if (Status done = create_tables(*settings, {{QStringLiteral("board"), board_columns()}}); !done) return done;

    for (int n = 1; n <= 3; ++n) {
        const QByteArray name = QStringLiteral("qupon%1.fan").arg(n).toLatin1();
        say(QStringLiteral("建立 %1").arg(QLatin1String(name)));
        Result<Database> working = create(name.constData());
        if (!working) return working.failure();
        if (Status done = create_tables(*working, {{QStringLiteral("ts5"), bar_table_columns()},
                                                   {QStringLiteral("perform"), perform_columns()},
                                                   {QStringLiteral("optm"), optm_columns()},
                                                   {QStringLiteral("msg"), msg_columns()}});
            !done) {
            return done;
        }
        if (Status done = insert_bars(*working, QStringLiteral("ts5"), bars); !done) return done;
    }

    say(QStringLiteral("建立 comb.fan 與 user.fan"));
    Result<Database> comb = create("comb.fan");
    if (!comb) return comb.failure();
    if (Status done = comb->create_table(QStringLiteral("profile"), {col("stk_no", kText), col("fd1", kSingle)},
                                         QStringLiteral("stk_no"));
        !done) {
        return done;
    }
    if (Status done = create_tables(*comb, {{QStringLiteral("report1"),
                                             {col("stk_no", kText), col("stk_ym", kText), col("incm_this", kDouble),
                                              col("total_year", kDouble), col("rate_mon", kDouble),
                                              col("rate_year", kDouble), col("rate_total", kDouble)}},
                                            {QStringLiteral("pres"),
                                             {col("stk_no", kText), col("price", kSingle), col("wt", kSingle)}}});
        !done) {
        return done;
    }
    Result<Database> user = create("user.fan");
    if (!user) return user.failure();
    if (Status done = create_tables(*user, {{QStringLiteral("000"), {col("stk_date", kText), col("stk_diff", kSingle)}}});
        !done) {
        return done;
    }
    if (Status done = insert_sample_concentrations(*comb); !done) return done;
    if (Status done = insert_sample_index_changes(*user, bars); !done) return done;

    say(QStringLiteral("建立音效檔"));
    if (!QDir(folder).mkpath(QStringLiteral("wav"))) return fail(QStringLiteral("無法建立資料夾：%1/wav").arg(folder));
    for (const auto& [name, bytes] : generated_sounds()) {
        if (Status done = write_file(folder + QStringLiteral("/wav/") + name, bytes); !done) return done;
    }
    return {};
}

// A setup builds the install folder in a staging folder of the data root and moves it into place
// with this mark inside; the mark goes once the configuration is written. A folder that still
// holds it was left by a setup that did not finish: it is no installation, and the next setup
// clears it away.
const QString kUnfinishedMark = QStringLiteral(".kavo-unfinished");
const QString kStagingPrefix = QStringLiteral(".kavo-staging-");
const QString kSetupLock = QStringLiteral(".kavo-setup.lock");

bool is_unfinished(const QString& folder) { return QFileInfo::exists(folder + QLatin1Char('/') + kUnfinishedMark); }

Error already_there(const QString& data_root) {
    return fail(QStringLiteral("安裝資料已存在，不會覆寫：%1").arg(data_root));
}

// The demo programs' lines, written as the editor writes them.
TokenLine line(std::initializer_list<Token> tokens) { return QStringList(tokens).join(kTokenSeparator); }
Token word(int code) { return code_text(code); }
Token number(const char* n) { return make_token(fn::Number, QLatin1String(n)); }
// Every demo list fits its code's window; the installation's tests read the demos back.
template <payload::SlashList L>
Token list_token(const L& list) {
    const Result<Token> token = payload::encode(list);
    Q_ASSERT(token.ok());
    return token ? *token : Token();
}

QList<TokenLine> demo_lines() {
    // The average of the asked length as a step line with its value beside the chart; Vc counts
    // the bars in a row whose close stands above it, shown in the information rows.
    const Token is = word(fn::Equal);
    auto info_row = [](const char* row, const QString& text, const char* colour) {
        return list_token(payload::ShowInfo<>{.row = QLatin1String(row), .filler = QStringLiteral("inp2"),
                                              .size = QStringLiteral("10"), .bold = QStringLiteral("1"),
                                              .italic = QStringLiteral("0"), .text = text, .font = QStringLiteral("細明體"),
                                              .text_colour = QLatin1String(colour), .back_colour = QStringLiteral("0"),
                                              .align = QStringLiteral("0"), .last_bar_only = QStringLiteral("1")});
    };
    return {
        line({make_token(fn::Parameter, QStringLiteral("1均線長度")), is, number_literal_token(QStringLiteral("20"))}),
        line({make_token(fn::Comment, QStringLiteral("收盤價站上參數 1 根均線時，Vc 累計連續根數，顯示在圖右的資訊列"))}),
        line({word(fn::Vd), is, make_token(fn::Parameter, QStringLiteral("1均線長度"))}),
        line({word(fn::Va), is, make_token(fn::ClosePrice, QStringLiteral("0D"))}),
        line({word(fn::Vb), is, make_token(fn::AveragePrice, QStringLiteral("0DVd"))}),
        line({word(fn::Ve), is, make_token(fn::AveragePrice, QStringLiteral("1DVd"))}),
        line({list_token(payload::DrawStepLine<>{.value = QStringLiteral("Vb"), .previous = QStringLiteral("Ve"),
                                                 .pen = QStringLiteral("1"), .style = QStringLiteral("0"),
                                                 .colour = QStringLiteral("16776960"), .pane = QStringLiteral("0"),
                                                 .show_value = QStringLiteral("1"), .value_order = QStringLiteral("1"),
                                                 .value_name = QStringLiteral("均線")})}),
        line({word(fn::If), word(fn::Va), word(fn::Greater), word(fn::Vb), word(fn::Then)}),
        line({word(fn::Vc), is, word(fn::Vc), word(fn::Plus), number_literal_token(QStringLiteral("1"))}),
        line({word(fn::Else)}),
        line({word(fn::Vc), is, number_literal_token(QStringLiteral("0"))}),
        line({word(fn::EndIf)}),
        line({info_row("0", QStringLiteral("站上均線根數"), "16777215")}),
        line({info_row("1", payload::encode_picked_item(u"Vc"), "65535")}),
    };
}

QList<TokenLine> demo_cross_lines() {
    // The 5-bar average crossing the 20-bar one turns the position: long on the way up, short
    // on the way down, each marked on the chart; on the newest bar each also writes the order
    // command file for an order program, lists its order and plays its sound.
    auto average = [](const char* field) { return make_token(fn::AveragePrice, QLatin1String(field)); };
    auto turn = [](const char* id, const QString& action, const QString& mark, const char* colour, const char* sound) {
        return list_token(payload::PositionChange<>{.id = QLatin1String(id), .action = action, .quantity = QStringLiteral("1"),
                                                    .price = QStringLiteral("收盤價"), .mark = mark,
                                                    .colour = QLatin1String(colour), .command = QStringLiteral("1"),
                                                    .command_file = QStringLiteral("c:\\cmd.txt"), .sound = QStringLiteral("1"),
                                                    .sound_file = QLatin1String(sound)});
    };
    const Token is = word(fn::Equal);
    return {
        line({make_token(fn::Comment, QStringLiteral("5 根均線穿越 20 根均線：向上穿越做多，向下穿越做空"))}),
        line({word(fn::Va), is, average("0D005")}),
        line({word(fn::Vb), is, average("0D020")}),
        line({word(fn::Vc), is, average("1D005")}),
        line({word(fn::Vd), is, average("1D020")}),
        line({word(fn::If), word(fn::Va), word(fn::Greater), word(fn::Vb), word(fn::And), word(fn::Vc), word(fn::LessEqual),
              word(fn::Vd), word(fn::Then)}),
        line({turn("1", payload::encode_numbered_option(1, u"多單建倉"), QStringLiteral("多"), "65535", "CHARGE.WAV")}),
        line({word(fn::EndIf)}),
        line({word(fn::If), word(fn::Va), word(fn::Less), word(fn::Vb), word(fn::And), word(fn::Vc), word(fn::GreaterEqual),
              word(fn::Vd), word(fn::Then)}),
        line({turn("2", payload::encode_numbered_option(2, u"空單建倉"), QStringLiteral("空"), "16776960", "DOORBEL2.WAV")}),
        line({word(fn::EndIf)}),
    };
}

// The turns of the demos: long while Va lies above Vb, short while below, each when its further
// condition (tokens joined by And, none for the averages) holds too. Ve remembers the side taken
// (1 long, 2 short), so that a touch of the two lines never asks for the side already held; a
// turn closes the other side first. With `marks` each turn also shows its mark.
QList<TokenLine> demo_turn_lines(bool marks, const QStringList& long_also = {}, const QStringList& short_also = {}) {
    auto side = [&](int compare, const QStringList& also, const char* held, const char* id, int action,
                    const char16_t* action_caption, const char* mark) {
        QStringList condition{word(fn::If), word(fn::Va), word(compare), word(fn::Vb)};
        if (!also.isEmpty()) condition << word(fn::And) << also;
        condition << word(fn::And) << word(fn::Ve) << word(fn::NotEqual) << number(held) << word(fn::Then);
        QList<TokenLine> lines{
            condition.join(kTokenSeparator),
            // The list stops at the price, as the demos have always written it.
            line({list_token(payload::PositionChange<>{
                .id = QLatin1String(id), .action = payload::encode_numbered_option(action, action_caption),
                .quantity = QStringLiteral("1"), .price = QStringLiteral("收盤價"),
                .rest = {.pieces = payload::argument_number(&payload::PositionChange<>::price)}})}),
        };
        if (marks) lines << line({make_token(fn::Show, QString::fromUtf8(mark))});
        lines << line({word(fn::Ve), word(fn::Equal), number(held)}) << line({word(fn::EndIf)});
        return lines;
    };
    return side(fn::Greater, long_also, "1", "1", 1, u"多單建倉", "D▲255") +
           side(fn::Less, short_also, "2", "2", 2, u"空單建倉", "U▼65280");
}

QList<TokenLine> demo_indicator_lines() {
    // Directional movement confirmed by CCI: +DI above -DI with ADX above 20 and CCI above 0 goes
    // long, the mirror image short; the SAR stops of the bar stay in Vf (sell) and Vg (buy back)
    // for the chart's readout.
    const Token is = word(fn::Equal);
    QList<TokenLine> lines = {
        line({make_token(fn::Comment, QStringLiteral("DMI 配合 CCI：+DI 在 -DI 之上、ADX 大於 20 且 CCI 大於 0 做多，反之做空"))}),
        line({word(fn::Va), is, make_token(fn::PlusDi, QStringLiteral("0D014"))}),
        line({word(fn::Vb), is, make_token(fn::MinusDi, QStringLiteral("0D014"))}),
        line({word(fn::Vc), is, make_token(fn::Adx, QStringLiteral("0D014"))}),
        line({word(fn::Vd), is, make_token(fn::Cci, QStringLiteral("0D014"))}),
        line({word(fn::Vf), is, make_token(fn::SarSell, QStringLiteral("0D0100.020.20"))}),
        line({word(fn::Vg), is, make_token(fn::SarCover, QStringLiteral("0D0100.020.20"))}),
    };
    // The no-value fill of DMI is 999, so the early bars hold no side.
    const QStringList trending{word(fn::Vc), word(fn::Greater), number("20"), word(fn::And), word(fn::Vc),
                               word(fn::Less), number("999")};
    const QStringList up = trending + QStringList{word(fn::And), word(fn::Vd), word(fn::Greater), number("0")};
    const QStringList down = trending + QStringList{word(fn::And), word(fn::Vd), word(fn::Less), number("0")};
    return lines + demo_turn_lines(true, up, down);
}

QList<TokenLine> demo_range_lines() {
    // A close beyond the runner-up of the 20 bars before it and outside the 20-bar Bollinger band
    // turns the position: above both long, below both short. The amplitude of those bars is -1
    // while the window holds too few of them, so the early bars hold no side.
    const Token is = word(fn::Equal);
    QList<TokenLine> lines = {
        line({make_token(fn::Comment, QStringLiteral("收盤價突破前 20 根的區間次高價且站上布林上限做多，跌破區間次低價且跌破布林下限做空"))}),
        line({word(fn::Va), is, make_token(fn::ClosePrice, QStringLiteral("0D"))}),
        line({word(fn::Vc), is, make_token(fn::RangeHigh, QStringLiteral("1D020"))}),
        line({word(fn::Vd), is, code_text(fn::RangeSecond)}),
        line({word(fn::Vf), is, make_token(fn::RangeLow, QStringLiteral("1D020"))}),
        line({word(fn::Vg), is, code_text(fn::RangeSecond)}),
        line({word(fn::Vh), is, make_token(fn::BollingerUpper, QStringLiteral("0D020"))}),
        line({word(fn::Vi), is, make_token(fn::BollingerLower, QStringLiteral("0D020"))}),
        line({word(fn::Vj), is, make_token(fn::RangeAmplitude, QStringLiteral("1D020"))}),
        // The middle of the band: the side of it the close is on.
        line({word(fn::Vb), is, word(fn::OpenParen), word(fn::Vh), word(fn::Plus), word(fn::Vi), word(fn::CloseParen),
              word(fn::Divide), number("2")}),
    };
    const QStringList up{word(fn::Va), word(fn::Greater), word(fn::Vd), word(fn::And), word(fn::Va), word(fn::Greater),
                         word(fn::Vh), word(fn::And), word(fn::Vj), word(fn::Greater), number("0")};
    const QStringList down{word(fn::Va), word(fn::Less), word(fn::Vg), word(fn::And), word(fn::Va), word(fn::Less),
                           word(fn::Vi), word(fn::And), word(fn::Vj), word(fn::Greater), number("0")};
    return lines + demo_turn_lines(true, up, down);
}

QList<TokenLine> demo_array_lines() {
    // The closes of the last 250 five-minute bars loaded into A1{}, their 5- and 20-cell means
    // into A2{} and A3{}, and the cross table of the two into A4{}: the newest cell turns the
    // position where the short mean crosses the long one. A5{} ranks the newest 20 closes within
    // their range, 0 to 100, kept in Vd for the chart's readout.
    const Token is = word(fn::Equal);
    auto load_close = [] {
        QString block = QStringLiteral("03收盤價");
        block = block.leftJustified(20, u' ');
        return make_token(fn::LoadArray, QStringLiteral("0D") + block + QStringLiteral("01"));
    };
    QList<TokenLine> lines = {
        line({make_token(fn::Comment, QStringLiteral("陣列範例：收盤價載入陣列，5 格均值上穿 20 格均值做多，下穿做空"))}),
        line({load_close()}),
        line({word(fn::A2), is, make_token(fn::ArrayMean, QStringLiteral("01001250         5"))}),
        line({word(fn::A3), is, make_token(fn::ArrayMean, QStringLiteral("01001250        20"))}),
        line({word(fn::A4), is, make_token(fn::ArrayCross, QStringLiteral("02030001000200030004"))}),
        line({word(fn::A5), is, make_token(fn::ArrayRank, QStringLiteral("01231250"))}),
        line({word(fn::Va), is, make_token(fn::ArrayValue, QStringLiteral("02250"))}),
        line({word(fn::Vb), is, make_token(fn::ArrayValue, QStringLiteral("03250"))}),
        line({word(fn::Vc), is, make_token(fn::ArrayValue, QStringLiteral("04250"))}),
        line({word(fn::Vd), is, make_token(fn::ArrayValue, QStringLiteral("05250"))}),
    };
    return lines + demo_turn_lines(true, {word(fn::Vc), word(fn::Equal), number("1")},
                                   {word(fn::Vc), word(fn::Equal), number("2")});
}

QList<TokenLine> demo_backtest_lines() {
    // For the back-test window: the 5- and 20-bar averages, each turn marked (the signals of
    // 條件點位評估).
    auto average = [](const char* field) { return make_token(fn::AveragePrice, QLatin1String(field)); };
    const Token is = code_text(fn::Equal);
    QList<TokenLine> lines = {
        line({make_token(fn::Comment, QStringLiteral("回測範例：5 根均線在 20 根均線之上做多，之下做空"))}),
        line({code_text(fn::Va), is, average("0D005")}),
        line({code_text(fn::Vb), is, average("0D020")}),
    };
    return lines + demo_turn_lines(true);
}

QList<TokenLine> demo_sweep_lines() {
    // For the optimisation sweep: the back-test demo with the two average lengths taken from the
    // sweep's parameters sys1 and sys2 (5 and 20 when no sweep has set them).
    auto average = [](const char* field) { return make_token(fn::AveragePrice, QLatin1String(field)); };
    const Token is = word(fn::Equal);
    auto length = [&](int variable, const char* sys, const char* fallback) {
        return QList<TokenLine>{
            line({word(variable), is, make_token(fn::SystemParameter, QLatin1String(sys))}),
            line({word(fn::If), word(variable), word(fn::Less), number("1"), word(fn::Then)}),
            line({word(variable), is, number(fallback)}),
            line({word(fn::EndIf)}),
        };
    };
    QList<TokenLine> lines = {line({make_token(fn::Comment, QStringLiteral("最佳化範例：短均線長度 sys1，長均線長度 sys2"))})};
    lines += length(fn::Vc, "1", "5");
    lines += length(fn::Vd, "2", "20");
    lines += {line({word(fn::Va), is, average("0DVc")}), line({word(fn::Vb), is, average("0DVd")})};
    return lines + demo_turn_lines(false);
}

QList<TokenLine> demo_draw_lines() {
    // The 5- and 20-bar averages drawn: a box between them on every bar, the 5-bar one as a
    // shown step line, a ray and a word where they cross; in pane 1, switched to the program's
    // indicator, their gap as bars and a step line with its value read out.
    auto average = [](const char* field) { return make_token(fn::AveragePrice, QLatin1String(field)); };
    const Token is = word(fn::Equal);
    auto cross = [&](int compare_now, int compare_before, const char16_t* colour, const char16_t* text) {
        return QList<TokenLine>{
            line({word(fn::If), word(fn::Va), word(compare_now), word(fn::Vb), word(fn::And), word(fn::Vc), word(compare_before),
                  word(fn::Vd), word(fn::Then)}),
            line({list_token(payload::DrawLine<>{
                .x1 = QStringLiteral("-1"), .y1 = QStringLiteral("Vc"), .extend1 = QStringLiteral("0"),
                .x2 = QStringLiteral("0"), .y2 = QStringLiteral("Va"), .extend2 = QStringLiteral("1"),
                .pen = QStringLiteral("2"), .style = QStringLiteral("0"), .colour = QString::fromUtf16(colour),
                .pane = QStringLiteral("0"), .show_value = QStringLiteral("0"), .value_order = QStringLiteral("1")})}),
            line({list_token(payload::DrawText<>{
                .x = QStringLiteral("0"), .y = QStringLiteral("Va"), .size = QStringLiteral("12"), .bold = QStringLiteral("1"),
                .italic = QStringLiteral("0"), .text = QString::fromUtf16(text), .font = QStringLiteral("細明體"),
                .colour = QString::fromUtf16(colour), .pane = QStringLiteral("0")})}),
            line({word(fn::EndIf)}),
        };
    };
    QList<TokenLine> lines = {
        line({make_token(fn::Comment, QStringLiteral("畫出 5 根與 20 根均線：主畫面的方框、階梯線、射線與文字，技術指標#1 的差值"))}),
        line({word(fn::Va), is, average("0D005")}),
        line({word(fn::Vb), is, average("0D020")}),
        line({word(fn::Vc), is, average("1D005")}),
        line({word(fn::Vd), is, average("1D020")}),
        line({word(fn::Ve), is, word(fn::Va), word(fn::Minus), word(fn::Vb)}),
        line({word(fn::Vf), is, word(fn::Vc), word(fn::Minus), word(fn::Vd)}),
        line({list_token(payload::DrawRectangle<>{
            .x1 = QStringLiteral("-0.4"), .y1 = QStringLiteral("Va"), .x2 = QStringLiteral("0.4"), .y2 = QStringLiteral("Vb"),
            .fill = QStringLiteral("0"), .pen = QStringLiteral("1"), .style = QStringLiteral("2"),
            .colour = QStringLiteral("8421504"), .pane = QStringLiteral("0")})}),
        line({list_token(payload::DrawStepLine<>{
            .value = QStringLiteral("Va"), .previous = QStringLiteral("Vc"), .pen = QStringLiteral("1"),
            .style = QStringLiteral("0"), .colour = QStringLiteral("65535"), .pane = QStringLiteral("0"),
            .show_value = QStringLiteral("1"), .value_order = QStringLiteral("1"), .value_name = QStringLiteral("5均")})}),
        line({list_token(payload::DrawBarLine<>{
            .value1 = QStringLiteral("Ve"), .value2 = QStringLiteral("0"), .fill = QStringLiteral("1"),
            .colour = QStringLiteral("4210752"), .pane = QStringLiteral("1"), .show_value = QStringLiteral("0"),
            .value_order = QStringLiteral("1")})}),
        line({list_token(payload::DrawStepLine<>{
            .value = QStringLiteral("Ve"), .previous = QStringLiteral("Vf"), .pen = QStringLiteral("2"),
            .style = QStringLiteral("0"), .colour = QStringLiteral("255"), .pane = QStringLiteral("1"),
            .show_value = QStringLiteral("1"), .value_order = QStringLiteral("1"), .value_name = QStringLiteral("差值")})}),
        // Pane 1 shows the program's own indicator from the newest bar on.
        line({make_token(fn::ProgramIndicator, QStringLiteral("1均線差值"))}),
    };
    lines += cross(fn::Greater, fn::LessEqual, u"65535", u"金叉");
    lines += cross(fn::Less, fn::GreaterEqual, u"16776960", u"死叉");
    return lines;
}

QList<TokenLine> demo_import_lines() {
    // The demo quote server publishes TX's last price and volume over DDE; Va and Vb follow them
    // bar by bar while online, and the import panel shows them live.
    const Token is = word(fn::Equal);
    return {
        line({make_token(fn::Comment, QStringLiteral("引入資訊範例：由報價程式 KAVOQ 引入台指期的成交價與成交量"))}),
        line({word(fn::Va), is, make_token(fn::Imported, QStringLiteral("0/KAVOQ=QUOTE/TX.close/成交價"))}),
        line({word(fn::Vb), is, make_token(fn::Imported, QStringLiteral("0/KAVOQ=QUOTE/TX.volume/成交量"))}),
    };
}

// The demo programs of a new installation, in the install folder, all of five-minute bars.
struct DemoProgram {
    const char16_t* file;
    const char16_t* caption;
    QList<TokenLine> (*lines)();
};

Status write_demo_programs(const DriveMapper& drives, const InstallConfig& config) {
    const DemoProgram programs[] = {
        {u"demo.rda", u"範例策略", demo_lines},
        {u"demo_cross.rda", u"均線交叉範例", demo_cross_lines},
        {u"demo_draw.rda", u"繪圖範例", demo_draw_lines},
        {u"demo_backtest.rda", u"均線交叉回測範例", demo_backtest_lines},
        {u"demo_sweep.rda", u"均線參數最佳化範例", demo_sweep_lines},
        {u"demo_dmi.rda", u"DMI CCI SAR 範例", demo_indicator_lines},
        {u"demo_range.rda", u"區間 布林 範例", demo_range_lines},
        {u"demo_array.rda", u"陣列 均值 交叉 範例", demo_array_lines},
        {u"demo_import.rda", u"引入資訊範例", demo_import_lines},
    };
    Result<CodePage> page = CodePage::named(config.code_page);
    if (!page) return page.failure();
    for (const DemoProgram& p : programs) {
        const QString path = QString::fromUtf16(kInstallFolder) + u'\\' + QString::fromUtf16(p.file);
        if (Status done = write_program_file(drives, path, QString::fromUtf16(p.caption), QStringLiteral("102"), p.lines(),
                                             config.member_code, *page);
            !done)
            return done;
    }
    return {};
}

// A grid row as the generator's line editor stores it: the tokens with their rendered texts.
ConditionRow demo_row(const QStringList& tokens) {
    const PaletteCaptions captions;
    const RenderContext context{captions};
    QStringList texts;
    for (Token t : tokens) {
        const Result<QString> text = render_token(t, context);
        texts << (text ? *text : QString());
    }
    return condition_row(tokens, texts);
}

// The generator's demo: the 5-bar average crossing the 20-bar one enters, a 30-point stop-loss
// and a close back across the 20-bar average leave; its settings file and the program compiled
// from it, so that both open at once.
Status write_demo_generator(const DriveMapper& drives, const InstallConfig& config) {
    Result<CodePage> page = CodePage::named(config.code_page);
    if (!page) return page.failure();
    const QString folder = QString::fromUtf16(kInstallFolder);
    const QStringList sounds = sound_file_list(drives, folder);
    GeneratorSettings settings = new_file_generator_settings(sounds.isEmpty() ? QString() : sounds.first());
    for (Side side : {Side::Long, Side::Short}) {
        settings.side(side).exit.stop_loss = true;
        settings.side(side).exit.reference_price = QStringLiteral("收盤價");
    }
    auto average = [](const char* field) { return make_token(fn::AveragePrice, QLatin1String(field)); };
    auto cross = [&](int now, int before) {
        return demo_row({word(fn::If), average("0D005"), word(now), average("0D020"), word(fn::And), average("1D005"),
                         word(before), average("1D020"), word(fn::Then)});
    };
    auto close_against = [&](int compare) {
        return demo_row({word(fn::If), make_token(fn::ClosePrice, QStringLiteral("0D")), word(compare), average("0D020"),
                         word(fn::Then)});
    };
    GeneratorGridRows grids;
    grids[LongEntryGrid] = {cross(fn::Greater, fn::LessEqual)};
    grids[ShortEntryGrid] = {cross(fn::Less, fn::GreaterEqual)};
    grids[LongExitGrid] = {close_against(fn::Less)};
    grids[ShortExitGrid] = {close_against(fn::Greater)};
    const QString title = QStringLiteral("策略產生器範例");
    if (Status done = write_generator_settings(drives, folder + QStringLiteral("\\demo_generator.sda"), title, settings,
                                               grids, config.member_code, *page);
        !done)
        return done;
    GeneratorGridLines lines;
    for (int i = 0; i < kGeneratorGridCount; ++i) {
        for (const ConditionRow& row : grids[size_t(i)]) lines[size_t(i)] << row.line;
    }
    const Result<QList<TokenLine>> program = compile_strategy(settings, lines);
    if (!program) return program.failure();
    return write_compiled_program(drives, folder + QStringLiteral("\\demo_generator.rda"), title, settings.general.period,
                                  *program, config.member_code, *page);
}

// The sniper's demo: a long day trade on the 5-bar average crossing the 20-bar one, out on the
// cross back, a 20-point stop-loss or at 1345; its settings file and the program 待命執行 makes
// from it, so that 執行 answered 否 runs it at once.
Status write_demo_sniper(const DriveMapper& drives, const InstallConfig& config) {
    Result<CodePage> page = CodePage::named(config.code_page);
    if (!page) return page.failure();
    const QString folder = QString::fromUtf16(kInstallFolder);
    const QStringList sounds = sound_file_list(drives, folder);
    SniperSettings settings = loaded_sniper_settings(sounds.isEmpty() ? QString() : sounds.first());
    settings.short_side = false;
    settings.long_side = true;
    settings.stop_loss = true;
    settings.tail_exit = true;
    SniperGridRows grids;
    const struct {
        int grid;
        const char16_t* label;
    } rows[] = {{0, u"MA黃金交叉"}, {1, u"MA死亡交叉"}};
    for (const auto& r : rows) {
        const SniperCondition* c = find_sniper_condition(QString::fromUtf16(r.label));
        if (!c) return fail(QStringLiteral("當沖狙擊範例條件不存在：") + QString::fromUtf16(r.label));
        const Result<ConditionRow> row = compose_sniper_condition(*c, settings.period, {QStringLiteral("5"), QStringLiteral("20")});
        if (!row) return row.failure();
        grids[size_t(r.grid)] << *row;
    }
    const QString title = QStringLiteral("當沖狙擊範例");
    if (Status done = write_sniper_settings(drives, folder + QStringLiteral("\\demo_sniper.qda"), title, settings, grids,
                                            config.member_code, *page);
        !done)
        return done;
    const Result<QList<TokenLine>> program = compile_day_trade(settings, {grids[0][0].line}, {grids[1][0].line});
    if (!program) return program.failure();
    return write_day_trade_program(drives, folder + u'\\' + QString::fromUtf16(kSniperProgramFile), title, settings,
                                   *program, config.member_code, *page);
}

class Setup {
public:
    Setup(const QString& root, const InstallationOptions& options)
        : root_(QDir(root).absolutePath()), options_(options), lock_(root_ + QLatin1Char('/') + kSetupLock) {
        // Only a setup whose process is gone leaves its lock behind; a slow one keeps it.
        lock_.setStaleLockTime(0);
    }

    Status run() {
        made_root_ = !QFileInfo(root_).isDir();
        if (!QDir().mkpath(root_)) return fail(QStringLiteral("無法建立資料夾：%1").arg(root_));
        if (!lock_.tryLock(0)) {
            if (lock_.error() == QLockFile::LockFailedError) {
                return fail(QStringLiteral("另一個安裝程序正在執行：%1").arg(root_));
            }
            return fail(QStringLiteral("無法寫入檔案：%1").arg(lock_file()));
        }
        // Another setup may have finished since the first look.
        if (installation_exists(root_)) return already_there(root_);
        if (Status done = clear_leftovers(); !done) return done;

        staging_.emplace(root_ + QLatin1Char('/') + kStagingPrefix + QStringLiteral("XXXXXX"));
        if (!staging_->isValid()) return fail(QStringLiteral("無法建立暫存資料夾：%1").arg(root_));
        const QString staged = staging_->path() + QStringLiteral("/c/mirvap");
        if (!QDir().mkpath(staged)) return fail(QStringLiteral("無法建立資料夾：%1").arg(staged));

        if (options_.demo_port < 1 || options_.demo_port > kMaxDemoPort) {
            return fail(QStringLiteral("埠號必須是 1 到 %1 的整數：%2").arg(kMaxDemoPort).arg(options_.demo_port));
        }
        const InstallConfig config = new_config(options_.password_iterations, options_.demo_port);
        Status built = build_folder(staged, config, options_);
        db::Database::close_cached();
        if (!built) return built;
        say(QStringLiteral("建立範例策略"));
        if (Status done = write_demo_programs(DriveMapper(staging_->path()), config); !done) return done;
        if (Status done = write_demo_generator(DriveMapper(staging_->path()), config); !done) return done;
        if (Status done = write_demo_sniper(DriveMapper(staging_->path()), config); !done) return done;
        if (Status done = write_file(staged + QLatin1Char('/') + kUnfinishedMark, {}); !done) return done;
        QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (Status done = sync_tree(staged); !done) return done;

        const Result<QString> target = DriveMapper(root_).host_path(QString::fromUtf16(kInstallFolder));
        if (!target) return target.failure();
        target_ = *target;
        drive_folder_ = QFileInfo(target_).absolutePath();
        made_drive_folder_ = !QFileInfo(drive_folder_).isDir();
        if (!QDir().mkpath(drive_folder_)) return fail(QStringLiteral("無法建立資料夾：%1").arg(drive_folder_));
        if (made_drive_folder_) {
            if (Status done = sync_path(root_); !done) return done;
        }
        if (!move(staged, target_)) return fail(QStringLiteral("無法建立安裝資料夾：%1").arg(target_));
        moved_in_ = true;
        if (Status done = sync_path(drive_folder_); !done) return done;
        if (made_root_) {
            if (Status done = sync_path(QFileInfo(root_).absolutePath()); !done) return done;
        }

        // The configuration makes the installation; the mark goes only after it is on the disk.
        say(QStringLiteral("寫入安裝設定檔"));
        wrote_config_ = true;
        if (Status done = config.save(root_); !done) return done;
        const QString mark = target_ + QLatin1Char('/') + kUnfinishedMark;
        if (!QFile::remove(mark)) return fail(QStringLiteral("無法刪除檔案：%1").arg(mark));
        if (Status done = sync_path(target_); !done) return done;
        staging_.reset();
        lock_.unlock();
        return {};
    }

    // Takes away what this setup made, and only that; the folder goes back to the staging folder
    // first, so that it keeps its mark until it is gone.
    void undo() {
        db::Database::close_cached();
        if (wrote_config_) QFile::remove(InstallConfig::file_path(root_));
        if (moved_in_) move(target_, staging_->path() + QStringLiteral("/c/mirvap"));
        staging_.reset();
        if (made_drive_folder_) QDir().rmdir(drive_folder_);
        lock_.unlock();
        if (made_root_) QDir().rmdir(root_);
    }

private:
    void say(const QString& what) const {
        if (options_.progress) options_.progress(what);
    }

    QString lock_file() const { return root_ + QLatin1Char('/') + kSetupLock; }

    static bool move(const QString& from, const QString& to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }

    // What a setup that was killed or lost its power left behind: its staging folders and an
    // install folder that still holds the mark. The lock says that no other setup is at work.
    Status clear_leftovers() {
        const QStringList stale = QDir(root_).entryList({kStagingPrefix + QLatin1Char('*')},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : stale) QDir(root_ + QLatin1Char('/') + name).removeRecursively();
        const Result<QString> half = DriveMapper(root_).host_path(QString::fromUtf16(kInstallFolder));
        if (!half || !QFileInfo(*half).isDir() || !is_unfinished(*half)) return {};
        // Renamed away whole first: a folder half removed must not lose its mark.
        QTemporaryDir discard(root_ + QLatin1Char('/') + kStagingPrefix + QStringLiteral("XXXXXX"));
        if (!discard.isValid() || !move(*half, discard.path() + QStringLiteral("/mirvap"))) {
            return fail(QStringLiteral("無法移除未完成的安裝資料夾：%1").arg(*half));
        }
        return {};
    }

    const QString root_;
    const InstallationOptions& options_;
    QLockFile lock_;
    std::optional<QTemporaryDir> staging_;
    QString target_;
    QString drive_folder_;
    bool made_root_ = false;
    bool made_drive_folder_ = false;
    bool moved_in_ = false;
    bool wrote_config_ = false;
};

}  // namespace

Status create_perform_table(db::Database& database) {
    return database.create_table(QStringLiteral("perform"), perform_columns());
}

Status create_optm_table(db::Database& database) {
    return database.create_table(QStringLiteral("optm"), optm_columns());
}

Status insert_bars(Database& database, const QString& table, const QList<SampleBar>& bars) {
    Result<QString> name = db::quoted_identifier(table);
    if (!name) return name.failure();
    Result<db::Transaction> tx = database.begin();
    if (!tx) return tx.failure();
    for (const SampleBar& bar : bars) {
        const std::optional<QString> date = roc_date_text(bar.date);
        if (!date) return fail(QStringLiteral("日期錯誤：%1").arg(bar.date));
        Result<db::Statement> insert = database.prepare(
            QStringLiteral("INSERT INTO %1 (stk_date, stk_hhmm, stk_o, stk_h, stk_l, stk_c, stk_diff, stk_qty) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                .arg(*name));
        if (!insert) return insert.failure();
        insert->bind(1, *date)
            .bind(2, QStringLiteral("%1").arg(bar.time, 4, 10, QLatin1Char('0')))
            .bind(3, double(bar.open))
            .bind(4, double(bar.high))
            .bind(5, double(bar.low))
            .bind(6, double(bar.close))
            .bind(7, double(bar.change))
            .bind(8, qint64(std::llround(bar.volume)));
        if (Status done = insert->run(); !done) return done;
    }
    return tx->commit();
}

QList<QPair<QString, QByteArray>> generated_sounds() {
    return {
        {QStringLiteral("CHARGE.WAV"),
         wave_file({{392, 0.00, 0.14, 2}, {523, 0.15, 0.14, 2}, {659, 0.30, 0.14, 2}, {784, 0.45, 0.45, 3}}, 1.0)},
        {QStringLiteral("DOORBEL2.WAV"), wave_file({{659, 0.0, 0.7, 3}, {523, 0.6, 1.0, 2.5}}, 1.7)},
        {QStringLiteral("WAV505.WAV"), wave_file({{880, 0.0, 0.12, 0}, {880, 0.2, 0.12, 0}}, 0.4)},
        {QStringLiteral("TELEPH1.WAV"),
         wave_file({{440, 0.0, 0.4, 0}, {480, 0.0, 0.4, 0}, {440, 0.6, 0.4, 0}, {480, 0.6, 0.4, 0}}, 1.2)},
        {QStringLiteral("ALARM.WAV"),
         wave_file({{700, 0.0, 0.25, 0}, {950, 0.25, 0.25, 0}, {700, 0.5, 0.25, 0}, {950, 0.75, 0.25, 0}}, 1.0)},
        {QStringLiteral("ding.wav"), wave_file({{1320, 0.0, 0.8, 5}}, 0.8)},
    };
}

Result<int> demo_port_base(const QString& text) {
    bool digits = !text.isEmpty() && text.size() <= 5;
    for (QChar c : text) digits = digits && c >= u'0' && c <= u'9';
    const int port = digits ? text.toInt() : 0;
    if (port < 1 || port > kMaxDemoPort) {
        return fail(QStringLiteral("埠號必須是 1 到 %1 的整數：%2").arg(kMaxDemoPort).arg(text));
    }
    return port;
}

Result<int> installation_demo_port(const QString& data_root) {
    const Result<InstallConfig> config = InstallConfig::load(data_root);
    if (!config) return config.failure();
    const QString file = QString::fromUtf16(kInstallFolder) + QStringLiteral("\\qupon.fan");
    const Result<QString> host = DriveMapper(data_root).host_path(file);
    if (!host) return host.failure();
    Result<Database> settings = Database::open(*host, config->db_key, Database::Mode::Existing, file);
    if (!settings) return settings.failure();
    SettingsTable table(std::move(*settings));
    const Result<std::optional<SettingRow>> site1 = table.read(QStringLiteral("site1"));
    if (!site1) return site1.failure();
    const QUrl url(*site1 ? (*site1)->url : QString());
    if (url.host() != u"127.0.0.1" || url.port() < 1) {
        return fail(QStringLiteral("伺服器位址不在本機：%1").arg(*site1 ? (*site1)->url : QString()));
    }
    return url.port();
}

bool installation_exists(const QString& data_root) {
    if (QFile::exists(InstallConfig::file_path(data_root))) return true;
    const DriveMapper drives(data_root);
    for (const char* folder : {"c:\\mirvap", "d:\\mirvap", "e:\\mirvap", "f:\\mirvap"}) {
        if (!drives.exists(QLatin1String(folder))) continue;
        const Result<QString> host = drives.host_path(QLatin1String(folder));
        if (host && is_unfinished(*host)) continue;
        return true;
    }
    return false;
}

Status create_installation(const QString& data_root, const InstallationOptions& options) {
    if (installation_exists(data_root)) return already_there(data_root);
    Setup setup(data_root, options);
    const Status done = setup.run();
    if (!done) setup.undo();
    return done;
}

}  // namespace kavo
