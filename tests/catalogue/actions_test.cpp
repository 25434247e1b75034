// The members 254-282: outputs, orders, position actions, system parameters, history values and
// information functions.
#include "catalogue_fixture.h"
#include "run_check.h"

#include "dialogs/action_models.h"
#include "strategy/program/function_codes.h"

namespace kavo::testing_catalogue {
// Named: the tests of this folder are compiled together.
namespace actions {
namespace {

// One program line that uses five names: '|' separates its tokens, and a token is 270 followed by
// the name, as fn::Named writes it. With this line in the program the dialogs list the names, so
// cases can pick them. Captions show them with a trailing #, as in abc#.
const QList<TokenLine> kDeclaring{u("270abc|270pos|270len|270n|270k")};

// Touches nothing, for places where an action is required but the dialog's default should stand,
// such as the period in series() below.
Acts none() {
    return [](DialogModel&) {};
}
// The field is found by its name, so the cases do not depend on the order of fields. The cast to a
// reference throws std::bad_cast if the dialog shown is not a table dialog. For example, unticking
// Chk_last in the row case turns the closing /1 of the token into /0 and drops 最後 from the
// caption.
Acts tick(const char* field, bool ticked) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.tick(t.field_index(field), ticked);
    };
}
// The colour goes into token and caption as a plain decimal number: 255 gives /255/ in the row
// token and 顏色: 255 in its caption.
Acts paint(const char* field, uint32_t colour) {
    return [=](DialogModel& m) {
        auto& t = dynamic_cast<TableDialogModel&>(m);
        t.set_colour(t.field_index(field), colour);
    };
}

// The template builder: its buttons by what they add.
Acts command(const QStringList& pieces, const QString& path, const QString& count = u("單次")) {
    // The count decides how the token ends: 單次 closes it with 單, while 不限 adds nothing after the
    // path, as in 259[Va][Enter]zc:\z.txt. The z stands between the template and the path.
    return [=](DialogModel& m) {
        auto& d = dynamic_cast<CommandTemplateModel&>(m);
        // Whatever press() reports goes to this notifier and is dropped, so it does not mix with
        // the messages a case expects.
        RecordingNotifier quiet;
        for (const QString& piece : pieces) {
            const auto& buttons = CommandTemplateModel::buttons();
            const auto b = std::find_if(buttons.begin(), buttons.end(), [&](const auto& x) { return x.piece == piece; });
            // An ASSERT inside a lambda leaves the lambda only. The test goes on with the dialog
            // half filled, so later failures of the same case may follow from this one.
            ASSERT_NE(b, buttons.end()) << piece.toStdString();
            // press() takes the button's place in the list, hence the distance from begin().
            ASSERT_TRUE(d.press(int(b - buttons.begin()), quiet));
        }
        // Slashes in the path are turned round before it is stored: c:/z.txt becomes c:\z.txt in
        // both the token and the caption.
        d.type_path(path);
        ASSERT_TRUE(d.choose_count(count));
    };
}
// A trigger row and its boxes in the order the row reads.
Acts trigger(int row, const QStringList& boxes) {
    // The row is chosen first and then its boxes are filled, with row_boxes() mapping the place in
    // the row to the dialog's box number. There must be no more texts than the row has boxes, as
    // the index into the list is not checked.
    return [=](DialogModel& m) {
        auto& d = dynamic_cast<TriggerModel&>(m);
        d.choose_row(row);
        const std::vector<int> mine = TriggerModel::row_boxes(row);
        for (qsizetype i = 0; i < boxes.size(); ++i) ASSERT_TRUE(d.set_box(mine[size_t(i)], boxes[i]));
    };
}
// Fills the import dialog from the texts a user would see. The bar decides the character after
// 272: a blank gives 0, 前3 gives 3, Vd gives d, and the declared name n gives #n, as in
// 272#n/T/I/N.
Acts source(const QString& bar, const QString& topic, const QString& item, const QString& name) {
    return [=](DialogModel& m) {
        auto& d = dynamic_cast<ImportSourceModel&>(m);
        // A bar text that is not in the list makes indexOf() return -1; the message then names the
        // text.
        ASSERT_TRUE(d.choose_bar(int(d.bars().indexOf(bar)))) << bar.toStdString();
        // A topic may contain '|', which also separates the tokens of a line. It is therefore
        // stored as '=' and shown as '|' again: ABC|Quote is written as
        // 2720/ABC=Quote/TX.Price/台指.
        d.type_topic(topic);
        d.type_item(item);
        d.type_name(name);
    };
}

// A slash separates the fields of a token, as in 258成本/&Va, so one typed into a text would split
// it into two fields. The cases for several dialogs share this refusal.
const QString kSlashRefused = u("文字不可含有「/」符號!!");
const QString kOwn;  // the dialog's own refusals carry no caption

// Outputs, orders and position actions, each a statement.
const std::vector<Case>& statement_cases() {
    // A row gives its name, the function, the dialog answers, the expected token and the expected
    // caption; a refused answer has empty token and caption followed by the message. In the debug
    // rows a picked variable is stored with &, so abc gives 258成本/&abc, whereas typed text such as
    // abc1 is stored as it stands. An item typed into the row dialog is marked with U@U instead.
    // The order of the rows matters, because a later test strings their tokens together as one
    // program.
    static const std::vector<Case> cases = {
        {"debug listed Va", fn::Debug, {ok(type_in("T_title", u("成本")))}, u("258成本/&Va"), u("Debug( 成本 , Va )")},
        {"debug a declared name", fn::Debug, {ok(all_of({type_in("T_title", u("成本")), pick("Cb1", u("abc"))}))},
         u("258成本/&abc"), u("Debug( 成本 , abc# )")},
        {"debug a text variable", fn::Debug, {ok(all_of({type_in("T_title", u("s")), pick("Cb1", u("S10$"))}))},
         u("258s/&S10$"), u("Debug( s , S10$ )")},
        {"debug typed", fn::Debug, {ok(all_of({type_in("T_title", u("成本")), type_in("Cb1", u("abc1"))}))},
         u("258成本/abc1"), u("Debug( 成本 , abc1 )")},
        {"debug prompt with a slash", fn::Debug, {ok(type_in("T_title", u("a/b")))}, {}, {}, kSlashRefused, {}, kOwn},
        {"debug cancel", fn::Debug, {cancel(type_in("T_title", u("x")))}, {}, {}},

        {"command file once", fn::CommandFile,
         {ok(command({u("[yyyy]"), u("/"), u("[mm]"), u("/"), u("[dd]"), u("□"), u("[hh]"), u(":"), u("[nn]"), u("□"),
                      u("[S1$]")},
                     u("c:\\cmd.txt")))},
         u("259[yyyy]/[mm]/[dd]□[hh]:[nn]□[S1$]zc:\\cmd.txt單"),
         u("輸出命令檔( c:\\cmd.txt , [yyyy]/[mm]/[dd]□[hh]:[nn]□[S1$] , 單次 )")},
        {"command file unlimited, a path typed with slashes", fn::CommandFile,
         {ok(command({u("[Va]"), u("[Enter]")}, u("c:/z.txt"), u("不限")))}, u("259[Va][Enter]zc:\\z.txt"),
         u("輸出命令檔( c:\\z.txt , [Va][Enter] , 不限 )")},
        {"command file without a template", fn::CommandFile, {ok(command({}, u("c:\\cmd.txt")))}, {}, {}},
        {"command file without a path", fn::CommandFile, {ok(command({u("[Va]")}, {}))}, {}, {},
         u("尚未輸入命令檔路徑!!"), {}, kOwn},

        {"row in pane 1", fn::ShowRow,
         {ok(all_of({pick("Cb7", u("1.技術指標#1")), pick("Cb8", u("2")), pick("Cb2", u("Va"))}))},
         u("2651/2/數值/100/Va/16777215/1"), u("顯示橫排資訊[ 技術1 , #2 , 名稱: 數值 , X軸: 100 , Va , 顏色: 16777215 , 最後 ]")},
        {"row typed item, declared X, every bar", fn::ShowRow,
         {ok(all_of({pick("Cb7", u("3.技術指標#3")), pick("Cb1", u("pos#")), type_in("Cb2", u("多方")), paint("C_color", 255),
                     tick("Chk_last", false), type_in("T_par_name", u("量"))}))},
         u("2653/0/量/pos#/U@U多方/255/0"), u("顯示橫排資訊[ 技術3 , #0 , 名稱: 量 , X軸: pos# , 多方 , 顏色: 255 ]")},
        {"row X not a number", fn::ShowRow, {ok(type_in("Cb1", u("x")))}, {}, {}, u("X軸必須是數字!!"), {}, kOwn},
        {"row name with a slash", fn::ShowRow, {ok(type_in("T_par_name", u("a/b")))}, {}, {}, kSlashRefused, {}, kOwn},
        {"row cancel", fn::ShowRow, {cancel()}, {}, {}},

        {"sms", fn::SendSms,
         {ok(all_of({type_in("T_mobil", u("0912345678")), pick("Cb1", u("S1$")), pick("Cb2", u("不限"))}))},
         u("2670912345678/S1$/不限"), u("發送簡訊[ 0912345678 , S1$ , 不限 ]")},
        {"sms five digits", fn::SendSms, {ok(type_in("T_mobil", u("12345")))}, {}, {}, u("手機號碼不正確!!"), {}, kOwn},
        {"sms message with a slash", fn::SendSms,
         {ok(all_of({type_in("T_mobil", u("0912345678")), type_in("Cb1", u("買/賣"))}))}, {}, {}, kSlashRefused, {}, kOwn},
        {"sms cancel", fn::SendSms, {cancel(type_in("T_mobil", u("0912345678")))}, {}, {}},

        {"order", fn::Order,
         {ok(all_of({pick("Cb0", u("MTX 小台指期")), pick("Cb2", u("Va")), tick("Chk_type", true)}))},
         u("268MTX 小台指期/10/1/Va/1"), u("下單[ MTX 小台指期 , 操作價位:市價 , 最終部位:Va , 當沖 ]")},
        {"order at a price", fn::Order, {ok(all_of({type_in("Cb1", u("n#")), tick("Chk_market", false), pick("Cb2", u("系統"))}))},
         u("268TX  台指期/n#/0/系統/0"), u("下單[ TX  台指期 , 操作價位:n# , 最終部位:系統 ]")},
        {"order price not a number", fn::Order, {ok(type_in("Cb1", u("x")))}, {}, {}, u("X軸必須是數字!!"), {}, kOwn},

        {"price line not drawn", fn::PriceMarker,
         {ok(all_of({pick("Cb1", u("Vb")), tick("Chk1", false), pick("Cb7", u("2.點線"))}))}, u("2752/0/1/16777215/Vb"),
         u("標價線( 價位:Vb , 不畫線 , 標價 , 顏色:16777215 )")},
        {"price line drawn", fn::PriceMarker,
         {ok(all_of({type_in("Cb1", u("7000")), tick("Chk2", false), pick("Cb7", u("4.破折-點-點線"))}))},
         u("2754/1/0/16777215/7000"), u("標價線( 價位:7000 , 畫線 , 不標價 , 破折-點-點線 , 顏色:16777215 )")},
        {"price line cancel", fn::PriceMarker, {cancel()}, {}, {}},

        {"position change, file and sound", fn::PositionChange,
         {ok(all_of({type_in("Cb1", u("5")), pick("Cb3", u("5.多單平倉")), pick("Cb2", u("全數")), pick("Cb4", u("收盤價")),
                     pick("Cb5", u("▼")), paint("C_clr", 255), tick("Chk1", true), type_in("T_cmd", u("c:\\cmd.txt")),
                     tick("Chk2", true), type_in("T_wav", u("ding.wav"))}))},
         u("2765/5.多單平倉/全數/收盤價/▼/255/1/c:\\cmd.txt/1/ding.wav"),
         u("多單平倉( 代號5 , 全數口 , 價位:收盤價 , ▼ , 顏色:255 , c:\\cmd.txt , ding.wav )")},
        {"position change, a path with slashes", fn::PositionChange,
         {ok(all_of({pick("Cb1", u("k#")), tick("Chk1", true), type_in("T_cmd", u("d:/out/cmd.txt"))}))},
         u("276k#/1.多單建倉/1/1/◎/16711935/1/d:\\out\\cmd.txt/0/"),
         u("多單建倉( 代號k# , 1口 , 價位:1 , ◎ , 顏色:16711935 , d:\\out\\cmd.txt )")},
        {"position change defaults", fn::PositionChange, {ok()}, u("2761/1.多單建倉/1/1/◎/16711935/0/c:\\cmd.txt/0/"),
         u("多單建倉( 代號1 , 1口 , 價位:1 , ◎ , 顏色:16711935 , 不輸出命令檔 )")},
        {"position change code 101", fn::PositionChange, {ok(type_in("Cb1", u("101")))}, {}, {},
         u("處理代號必須介於0~100之間!!"), {}, kOwn},
        {"position change cancel", fn::PositionChange, {cancel()}, {}, {}},

        {"handler block", fn::BlockStart, {ok(all_of({pick("Cb1", u("3")), type_in("T_desc", u("加碼"))}))}, u("2773/加碼"),
         u("處理3 { 加碼")},
        {"handler block with a slash", fn::BlockStart, {ok(type_in("T_desc", u("a/b")))}, {}, {}, kSlashRefused, {}, kOwn},
        {"handler block cancel", fn::BlockStart, {cancel()}, {}, {}},
        {"block end", fn::BlockEnd, {}, u("278"), u("}")},
    };
    // The table is static, so the reference stays valid after the return and both tests that use
    // it read the same rows.
    return cases;
}

// kDeclaring is the program behind the cases, since rows that pick abc, pos#, n# or k# need those
// names in the lists.
TEST(Actions, OutputsOrdersAndPositionActionsInBothHosts) { run_cases(statement_cases(), kDeclaring); }

TEST(Actions, TriggerRowsInBothHosts) {
    // The digit after 266 is the trigger row, and three fields follow it. Rows 0 and 2 fill all
    // three; rows 1 and 3 have two boxes and get 0 as the third, so 大於 and 7000 in row 1 give
    // 2661/大於/7000/0.
    const std::vector<Case> cases = {
        {"kind 0", fn::Trigger, {ok(trigger(0, {u("平均成本"), u("獲利"), u("50")}))}, u("2660/平均成本/獲利/50"),
         u("條件觸發[ 平均成本獲利50點 ]")},
        {"kind 1", fn::Trigger, {ok(trigger(1, {u("大於"), u("7000")}))}, u("2661/大於/7000/0"),
         u("條件觸發[ 成交價位一度大於7000點 ]")},
        {"kind 2 declared points", fn::Trigger, {ok(trigger(2, {u("Vb"), u("低點上漲"), u("n#")}))},
         u("2662/Vb/低點上漲/n#"), u("條件觸發[ 自Vb根K線低點上漲n#點 ]")},
        {"kind 3", fn::Trigger, {ok(trigger(3, {u("小於"), u("20")}))}, u("2663/小於/20/0"),
         u("條件觸發[ 成交價位一度小於均線20 ]")},
        {"points not a number", fn::Trigger, {ok(trigger(0, {u("單一筆單"), u("虧損"), u("x")}))}, {}, {},
         u("點數必須是數字!!"), {}, kOwn},
        {"cancel", fn::Trigger, {cancel()}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

// The dialog asks nine digits, so only a dialog that answers fewer reaches the catalogue's own floor.
class AnsweringHost : public DialogHost {
public:
    explicit AnsweringHost(std::function<void(DialogExchange&)> answer) : answer_(std::move(answer)) {}
    // Writes the answer straight into the exchange block, so none of the dialog's own checks run,
    // and returns true as for an accepted dialog. The dialog's id is ignored, as the test asks for
    // a single function.
    bool show(DialogId, DialogExchange& block) override {
        answer_(block);
        return true;
    }

private:
    std::function<void(DialogExchange&)> answer_;
};

// The limit lies between six and seven characters: 123456 is refused and 1234567 is inserted.
// Length alone is not enough, since 12345a7 has seven characters but is not a number.
TEST(Actions, SmsNumbersShorterThanSevenOrNoNumberCancel) {
    struct Row {
        const char* mobile;
        bool inserted;
    };
    for (const Row& r : {Row{"12345", false}, Row{"123456", false}, Row{"1234567", true}, Row{"12345a7", false}, Row{"", false}}) {
        SCOPED_TRACE(r.mobile);
        RecordingNotifier notes;
        // The three values are the number, the message and the count, in the order in which the
        // token joins them: 267, 1234567, /Hello and /單次. Capturing the row by reference works
        // because the dialog is answered within the same pass of the loop.
        AnsweringHost dialogs([&](DialogExchange& x) {
            x.value1 = u(r.mobile);
            x.value2 = u("Hello");
            x.value3 = u("單次");
        });
        DialogExchange exchange;
        ScriptedPrompter prompter;
        Catalogue catalogue(dialogs, exchange, notes, prompter);
        // No program lines are needed here, as the answers use no declared names.
        GeneratorCatalogueHost host(catalogue, {});
        const std::optional<Composed> composed = host.ask(fn::SendSms, {});
        EXPECT_EQ(composed.has_value(), r.inserted);
        // The token is read only when something was composed; a refusal leaves the optional empty,
        // and the line above has already compared that.
        if (composed) { EXPECT_EQ(composed->token, u("267") + u(r.mobile) + u("/Hello/單次")); }
        // This refusal is silent, unlike the dialog's own, which answers five digits with
        // 手機號碼不正確!!.
        EXPECT_TRUE(notes.messages.isEmpty());
    }
}

TEST(Actions, StatementsRunInTheRunnerAndTheBackTest) {
    // The declaring line comes first so that tokens using abc, pos#, n# or k# find their names in
    // the program.
    QList<TokenLine> lines = kDeclaring;
    for (const Case& c : statement_cases()) {
        // Cancelled and refused cases have no token and are passed over. The rest keep their order
        // in the table, which puts the block end 278 right after the handler block 2773/加碼. A case
        // with a token placed between the two would land inside that block.
        if (!c.token.isEmpty()) lines << c.token;
    }
    expect_runs(lines);
}

// System parameters, history values and information functions: values, and the named variable.
TEST(Actions, ValuesAndInformationInBothHosts) {
    // Answers for dialogs that ask for a position and a period. A blank position is stored as 0
    // and 前1 as 1; a declared name puts # there and goes to the end, so pos gives 257#Dpos.
    // Without a period the dialog keeps 5分, stored as D, while 10分 is stored as E.
    const auto series = [](const QString& position, const QString& period = {}) {
        return all_of({pick("Cb1", position), period.isEmpty() ? none() : pick("Cb2", period)});
    };
    // The token packs array, first, last and parameter without separators, so the first three have
    // fixed widths. 陣列3, 1, Va and 10 give 261, 03, 001, 901 and 10: a variable takes a number
    // from 901 on. As the parameter, Vb becomes 9999902. A minus sign is dropped, so -250 is
    // stored as 250, and 251 is refused.
    const auto statistic = [](const QString& array, const QString& first, const QString& last, const QString& parameter) {
        return all_of({pick("Cb0", array), type_in("Cb1", first), type_in("Cb2", last), type_in("Cb3", parameter)});
    };
    // A blank position and nothing else, so the period and the parameter keep the dialog's
    // defaults, giving 2620D15.
    const IndicatorAnswers current{u(" "), {}, {}};
    // Leaves the period out, so it stays 5分, stored as D. A parameter with no name behind it is
    // written as it is, as in 2620D14. Once a declared name is attached, the parameter is filled
    // to three characters and the names follow after '[': 262#D014[pos, or 262#DVa [pos. If both
    // are declared, the position's name comes before the parameter's: 262#D#  [pos[len.
    const auto adxr = [&](const QString& position, const QString& parameter) {
        return indicator({position, {}, {parameter}});
    };
    // In most of these tokens the character after the function's number is the position: 0 for the
    // current bar, a digit for 前1 to 前9, a small letter for a variable. 2732c is thus 前2 with line
    // Vc, and 273de is Vd with Ve. A declared name leaves # in that place and is written last, as
    // in 273#3n. The limits are tried from both sides where a case is allowed up to a number: 180
    // is taken and 181 refused for adxr.
    const std::vector<Case> cases = {
        {"system parameter 3", fn::SystemParameter, {ok(pick("Cb1", u("3")))}, u("2543"), u("系統參數( 3 )")},
        {"system parameter cancel", fn::SystemParameter, {cancel()}, {}, {}},
        {"initial bar", fn::InitialBar, {}, u("255"), u("初始K線")},
        {"settlement day", fn::SettlementDay, {}, u("271"), u("結算日")},
        {"range extreme distance", fn::RangeExtremeDistance, {}, u("280"), u("區間符合點距")},

        {"history quote defaults", fn::HistoryQuote, {ok()}, u("2560/D/850/4.收盤價"), u("5分_850_收盤價")},
        {"history quote 前9 300分", fn::HistoryQuote,
         {ok(all_of({pick("Cb1", u("前9")), pick("Cb2", u("300分")), type_in("T_tme", u("1330")), pick("Cb3", u("6.漲跌"))}))},
         u("2569/M/1330/6.漲跌"), u("前9_300分_1330_漲跌")},
        {"history quote 前2", fn::HistoryQuote, {ok(pick("Cb1", u("前2")))}, u("2562/D/850/4.收盤價"),
         u("前2_5分_850_收盤價")},
        {"history quote time with a slash", fn::HistoryQuote, {ok(type_in("T_tme", u("8/50")))}, {}, {},
         u("K線時間必須是數字!!"), {}, kOwn},
        {"history quote cancel", fn::HistoryQuote, {cancel()}, {}, {}},

        {"turning point", fn::TurningPoint, {ok(series(u(" ")))}, u("2570D"), u("5分_迴峰羅盤一號")},
        {"turning point declared", fn::TurningPoint, {ok(series(u("pos")))}, u("257#Dpos"), u("前pos#_5分_迴峰羅盤一號")},
        {"turning point cancel", fn::TurningPoint, {cancel()}, {}, {}},

        {"history variable 前1 Va", fn::HistoryVariable, {ok()}, u("260前1Va"), u("前1K線_Va")},
        {"history variable Vb S2$", fn::HistoryVariable, {ok(all_of({pick("Cb1", u("Vb")), pick("Cb2", u("S2$"))}))},
         u("260VbS2$"), u("前VbK線_S2$")},
        {"history variable declared", fn::HistoryVariable, {ok(all_of({pick("Cb1", u("_n#")), pick("Cb2", u("abc#"))}))},
         u("260_n#abc#"), u("前_n#K線_abc#")},
        {"history variable cancel", fn::HistoryVariable, {cancel()}, {}, {}},

        {"mean 3, 1 to Va, 10", fn::ArrayMean, {ok(statistic(u("陣列3"), u("1"), u("Va"), u("10")))}, u("2610300190110"),
         u("陣列均值( 陣列3 , 1 ~ Va , 參數 10 )")},
        {"mean parameter Vb", fn::ArrayMean, {ok(statistic(u("陣列3"), u("1"), u("Va"), u("Vb")))},
         u("261030019019999902"), u("陣列均值( 陣列3 , 1 ~ Va , 參數 Vb )")},
        {"mean -250 is 250", fn::ArrayMean, {ok(statistic(u("陣列10"), u("0"), u("-250"), u("10")))}, u("2611000025010"),
         u("陣列均值( 陣列10 , 0 ~ 250 , 參數 10 )")},
        {"mean 251", fn::ArrayMean, {ok(statistic(u("陣列1"), u("1"), u("251"), u("10")))}, {}, {},
         u("欄位資料必須小於250，請檢查確認!!"), {}, kOwn},
        {"ema 0.5", fn::ArrayEma, {ok(statistic(u("陣列3"), u("1"), u("250"), u("0.5")))}, u("263030012500.5"),
         u("陣列EMA( 陣列3 , 1 ~ 250 , 參數 0.5 )")},
        {"deviation defaults", fn::ArrayStdDev, {ok()}, u("2640100125010"), u("陣列標準差( 陣列1 , 1 ~ 250 , 參數 10 )")},
        {"deviation cancel", fn::ArrayStdDev, {cancel()}, {}, {}},

        {"adxr 14", fn::Adxr, {ok(adxr(u(" "), u("14")))}, u("2620D14"), u("5分_DMI_ADXR( 14 )")},
        {"adxr default", fn::Adxr, {ok(indicator(current))}, u("2620D15"), u("5分_DMI_ADXR( 15 )")},
        {"adxr Va", fn::Adxr, {ok(adxr(u(" "), u("Va")))}, u("2620DVa"), u("5分_DMI_ADXR( Va )")},
        {"adxr 180", fn::Adxr, {ok(adxr(u(" "), u("180")))}, u("2620D180"), u("5分_DMI_ADXR( 180 )")},
        {"adxr 181", fn::Adxr, {ok(adxr(u(" "), u("181")))}, {}, {}, u("DMI不可大於180!!")},
        {"adxr abc", fn::Adxr, {ok(adxr(u(" "), u("xyz")))}, {}, {}, u("xyz不是數字!!")},
        {"adxr declared", fn::Adxr, {ok(adxr(u(" "), u("len")))}, u("2620D#  [len"), u("5分_DMI_ADXR( len# )")},
        {"adxr declared position, number", fn::Adxr, {ok(adxr(u("pos"), u("14")))}, u("262#D014[pos"),
         u("前pos#_5分_DMI_ADXR( 14 )")},
        {"adxr declared position, Va", fn::Adxr, {ok(adxr(u("pos"), u("Va")))}, u("262#DVa [pos"),
         u("前pos#_5分_DMI_ADXR( Va )")},
        {"adxr both declared", fn::Adxr, {ok(adxr(u("pos"), u("len")))}, u("262#D#  [pos[len"),
         u("前pos#_5分_DMI_ADXR( len# )")},
        {"adxr emptied", fn::Adxr, {ok(adxr(u(" "), u("")))}, {}, {}},
        {"adxr cancel", fn::Adxr, {cancel()}, {}, {}},

        {"day quote today", fn::DayQuote, {ok()}, u("2690/4.收盤價"), u("日_收盤價")},
        {"day quote 前1 open", fn::DayQuote, {ok(all_of({pick("Cb1", u("前1")), pick("Cb3", u("1.開盤價"))}))},
         u("2691/1.開盤價"), u("前1_日__開盤價")},
        {"day quote 前3", fn::DayQuote, {ok(pick("Cb1", u("前3")))}, u("2693/4.收盤價"), u("前3_日__收盤價")},
        {"day quote cancel", fn::DayQuote, {cancel()}, {}, {}},

        {"named", fn::Named, {ok(type_in("Cb1", u("量能")))}, u("270量能"), u("量能#")},
        {"named listed", fn::Named, {ok(pick("Cb1", u("len")))}, u("270len"), u("len#")},
        {"named 25 characters", fn::Named, {ok(type_in("Cb1", u("abcdefghijklmnopqrstuvwxy")))}, {}, {},
         u("變數名稱最多20個字!!"), {}, kOwn},
        {"named with a slash", fn::Named, {ok(type_in("Cb1", u("a/b")))}, {}, {}, kSlashRefused, {}, kOwn},
        {"named cancel", fn::Named, {cancel()}, {}, {}},

        {"imported", fn::Imported, {ok(source(u(" "), u("ABC|Quote"), u("TX.Price"), u("台指")))},
         u("2720/ABC=Quote/TX.Price/台指"), u("引入資訊( ABC|Quote , TX.Price , 台指 )")},
        {"imported two bars", fn::Imported, {ok(source(u("前3"), u("A|B|C"), u("I"), u("N")))}, u("2723/A=B=C/I/N"),
         u("引入資訊( 前3_A|B|C , I , N )")},
        {"imported Vd", fn::Imported, {ok(source(u("Vd"), u("T"), u("I"), u("N")))}, u("272d/T/I/N"),
         u("引入資訊( 前Vd_T , I , N )")},
        {"imported declared", fn::Imported, {ok(source(u("n"), u("T"), u("I"), u("N")))}, u("272#n/T/I/N"),
         u("引入資訊( 前n#_T , I , N )")},
        {"imported empty topic", fn::Imported, {ok(source(u(" "), {}, u("I"), u("N")))}, {}, {},
         u("LinkTopic欄位不可空白"), {}, kOwn},
        {"imported cancel", fn::Imported, {cancel(source(u(" "), u("T"), u("I"), u("N")))}, {}, {}},

        {"drawn line", fn::DrawnLine, {ok()}, u("27301"), u("技術線( 1 )")},
        {"drawn line 前2 Vc", fn::DrawnLine, {ok(all_of({pick("Cb1", u("前2")), pick("Cb2", u("Vc"))}))}, u("2732c"),
         u("前2_技術線( Vc )")},
        {"drawn line Vd Ve", fn::DrawnLine, {ok(all_of({pick("Cb1", u("Vd")), pick("Cb2", u("Ve"))}))}, u("273de"),
         u("前Vd_技術線( Ve )")},
        {"drawn line declared", fn::DrawnLine, {ok(all_of({pick("Cb1", u("n")), pick("Cb2", u("3"))}))}, u("273#3n"),
         u("前n#_技術線( 3 )")},
        {"drawn line cancel", fn::DrawnLine, {cancel()}, {}, {}},

        {"obv 前1 10分", fn::Obv, {ok(series(u("前1"), u("10分")))}, u("2741E"), u("前1_10分_OBV")},
        {"obv declared", fn::Obv, {ok(series(u("abc")))}, u("274#Dabc"), u("前abc#_5分_OBV")},

        {"product", fn::CurrentProduct, {ok(pick("Cb1", u("SH 滬深300")))}, u("279SH 滬深300"), u("目前商品 = SH 滬深300")},
        {"product cancel", fn::CurrentProduct, {cancel()}, {}, {}},

        {"shared", fn::SharedInfo, {ok(type_in("T_code", u("A1")))}, u("281A1"), u("共用資訊( A1 )")},
        {"shared empty", fn::SharedInfo, {ok(type_in("T_code", {}))}, {}, {}},
        {"shared with a quote", fn::SharedInfo, {ok(type_in("T_code", u("A\"")))}, {}, {}, u("文字不可含有雙引號!!"), {},
         kOwn},

        {"wave defaults", fn::WavePoint, {ok()}, u("282高點/1/3/1.最高價/D"), u("5分_前1波高點( 3 , 最高價 )")},
        {"wave low, names, bars back, 60分", fn::WavePoint,
         {ok(all_of({pick("Cb1", u("低點")), pick("Cb2", u("n#")), pick("Cb3", u("Vb")), pick("Cb4", u("3.距今K線數")),
                     pick("Cb5", u("60分"))}))},
         u("282低點/n#/Vb/3.距今K線數/I"), u("60分_前n#波低點( Vb , 距今K線數 )")},
        {"wave count x", fn::WavePoint, {ok(type_in("Cb2", u("x")))}, {}, {}, u("波數必須是數字!!"), {}, kOwn},
        {"wave count 0", fn::WavePoint, {ok(type_in("Cb2", u("0")))}, {}, {}, u("波數必須是正整數!!"), {}, kOwn},
        {"wave cancel", fn::WavePoint, {cancel()}, {}, {}},
    };
    run_cases(cases, kDeclaring);
}

// Cancelling is enough, because the title and the lists are put into the exchange before the
// dialog is shown and can still be read there afterwards.
TEST(Actions, DialogsAreShownTheirTitlesAndLists) {
    CatalogueFixture f;
    f.set_program(kDeclaring);
    f.press(HostKind::editor, fn::Obv, {cancel()});
    EXPECT_EQ(f.exchange_.title, u("OBV指標"));
    f.press(HostKind::editor, fn::Debug, {cancel()});
    // The list is one text with slashes between the entries: first the caption of the variable Va,
    // then the declared names in the order of the program line.
    EXPECT_EQ(f.exchange_.preset, u("變數1/abc/pos/len/n/k"));
    f.press(HostKind::editor, fn::Named, {cancel()});
    EXPECT_EQ(f.exchange_.preset, u("變數1/abc/pos/len/n/k"));
    f.press(HostKind::editor, fn::ArrayEma, {cancel()});
    EXPECT_EQ(f.exchange_.title, u("陣列EMA"));
    // The ids pile up over the four presses, so they stand in the order of the calls above.
    EXPECT_EQ(f.dialogs_.shown, (std::vector<DialogId>{DialogId::Input4, DialogId::Input59, DialogId::Input68, DialogId::Input62}));
}

// The editor's captions are the user's; the token keeps the variable's letter, which the runner reads.
TEST(Actions, ARenamedVariableIsStoredByItsLetterAndShownByItsName) {
    // Va carries the caption 量能 here, and the cases pick that caption wherever a variable can go.
    // The token must hold Va in each of these places and the caption must show 量能: the trigger
    // gives 2662/Va/高點下跌/Va and 自量能根K線高點下跌量能點. A token holding the caption would depend on a name
    // the user can change.
    const std::vector<Case> cases = {
        {"debug", fn::Debug, {ok(all_of({type_in("T_title", u("量")), pick("Cb1", u("量能"))}))}, u("258量/&Va"),
         u("Debug( 量 , 量能 )")},
        {"row X and item", fn::ShowRow, {ok(all_of({pick("Cb1", u("量能")), pick("Cb2", u("量能"))}))},
         u("2650/0/數值/Va/Va/16777215/1"), u("顯示橫排資訊[ 主畫面 , #0 , 名稱: 數值 , X軸: 量能 , 量能 , 顏色: 16777215 , 最後 ]")},
        {"trigger bars and points", fn::Trigger, {ok(trigger(2, {u("量能"), u("高點下跌"), u("量能")}))},
         u("2662/Va/高點下跌/Va"), u("條件觸發[ 自量能根K線高點下跌量能點 ]")},
        {"trigger price", fn::Trigger, {ok(trigger(1, {u("小於"), u("量能")}))}, u("2661/小於/Va/0"),
         u("條件觸發[ 成交價位一度小於量能點 ]")},
        {"order", fn::Order, {ok(all_of({pick("Cb1", u("量能")), tick("Chk_market", false), pick("Cb2", u("量能"))}))},
         u("268TX  台指期/Va/0/Va/0"), u("下單[ TX  台指期 , 操作價位:量能 , 最終部位:量能 ]")},
        {"price line", fn::PriceMarker, {ok(pick("Cb1", u("量能")))}, u("2750/1/1/16777215/Va"),
         u("標價線( 價位:量能 , 畫線 , 標價 , 實線 , 顏色:16777215 )")},
        {"position change", fn::PositionChange,
         {ok(all_of({pick("Cb1", u("量能")), pick("Cb2", u("量能")), pick("Cb4", u("量能"))}))},
         u("276Va/1.多單建倉/Va/Va/◎/16711935/0/c:\\cmd.txt/0/"),
         u("多單建倉( 代號量能 , 量能口 , 價位:量能 , ◎ , 顏色:16711935 , 不輸出命令檔 )")},
        {"wave point", fn::WavePoint, {ok(all_of({pick("Cb2", u("量能")), pick("Cb3", u("量能"))}))},
         u("282高點/Va/Va/1.最高價/D"), u("5分_前量能波高點( 量能 , 最高價 )")},
    };
    // The map gives the new caption by variable. No declaring line is passed, as none of these
    // cases uses a declared name.
    run_renamed_cases(cases, {{fn::Va, u("量能")}});
}

// A name declared once is offered the next time.
TEST(Actions, ADeclaredNameIsOfferedAgain) {
    CatalogueFixture f;
    // The program starts empty, so the name offered later can come only from the first press.
    f.set_program({});
    // ASSERT, because the second press has nothing to pick if this one fails.
    ASSERT_TRUE(f.press(HostKind::editor, fn::Named, {ok(type_in("Cb1", u("量能")))}));
    // This time the name is picked from the list instead of typed.
    EXPECT_TRUE(f.press(HostKind::editor, fn::Named, {ok(pick("Cb1", u("量能")))}));
    // Using the name again inserts a second token equal to the first; a token that declares a name
    // and one that reuses it do not differ.
    EXPECT_EQ(f.tokens(HostKind::editor), (QStringList{u("270量能"), u("270量能")}));
}

}  // namespace
}  // namespace actions
}  // namespace kavo::testing_catalogue
