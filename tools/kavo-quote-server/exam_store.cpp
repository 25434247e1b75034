/*
 * Keeps teachers, their tests and the students in memory and answers the pages test72.asp to
 * test84.asp from them. answer() picks the branch by page name, takes the keys it needs from the
 * query, checks them and replies with a table, a done page or a refusal. The pages share the three
 * lists and revision_, which goes up with each change that a page or an add call makes. saved()
 * turns the lists into JSON, and restore() reads them back through add_teacher() and add_test().
 * demo_exam_store() builds a store with one teacher and a two-question test.
 */
#include "kavo-quote-server/exam_store.h"

#include "common/code_page.h"
#include "common/roc_date.h"
#include "kavo-quote-server/host_page.h"
#include "kavo-quote-server/host_state.h"
#include "kavo-quote-server/quote_feed.h"

#include <QJsonArray>
#include <QUrl>
#include <algorithm>

namespace kavo {

namespace {

// The order matters: a question's fields are stored, saved and sent in this order, with no names
// beside them, so a reordering would change the meaning of questions already saved. add_test()
// also refuses a question whose field count is not kExamQuestionFields.
const QStringList kQuestionKeys = {QStringLiteral("stdte"), QStringLiteral("sttme"),  QStringLiteral("prod"),
                                   QStringLiteral("prek"),  QStringLiteral("trdk"),   QStringLiteral("maxq"),
                                   QStringLiteral("hidek"), QStringLiteral("pertrd"), QStringLiteral("think"),
                                   QStringLiteral("endtme"), QStringLiteral("prgexe")};

bool is_password_key(const QString& name) {
    return name == u"pass" || name == u"pass0" || name == u"pass1";
}

QStringList question_row(int seq, const QStringList& fields) { return QStringList{QString::number(seq)} + fields; }

QString created_text(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

// An empty function stands for the system's date; a set one lets the caller fix the day that new
// tests are stamped with.
ExamStore::ExamStore(std::function<QDate()> today) : today_(std::move(today)) {
    if (!today_) today_ = [] { return QDate::currentDate(); };
}

// Compares the whole path, leading slash included, without regard to case. The same thirteen pages
// have a branch in answer(), so the two have to be changed together.
bool ExamStore::serves(const QString& path) {
    static const QStringList pages = {
        QStringLiteral("/test72.asp"), QStringLiteral("/test73.asp"), QStringLiteral("/test74.asp"),
        QStringLiteral("/test75.asp"), QStringLiteral("/test76.asp"), QStringLiteral("/test77.asp"),
        QStringLiteral("/test78.asp"), QStringLiteral("/test79.asp"), QStringLiteral("/test80.asp"),
        QStringLiteral("/test81.asp"), QStringLiteral("/test82.asp"), QStringLiteral("/test83.asp"),
        QStringLiteral("/test84.asp")};
    return pages.contains(path, Qt::CaseInsensitive);
}

// Adds a teacher or replaces the one with the same id. All texts are checked before the list is
// touched, so a refusal changes nothing.
Status ExamStore::add_teacher(const ExamTeacher& teacher) {
    for (const auto& [what, text] : {std::pair{QStringLiteral("teacher id"), teacher.id},
                                     {QStringLiteral("teacher password"), teacher.password},
                                     {QStringLiteral("teacher name"), teacher.name},
                                     {QStringLiteral("teacher role"), teacher.role}}) {
        if (Status s = carried(what, text); !s) return s;
    }
    if (ExamTeacher* t = find_teacher(teacher.id)) *t = teacher;
    else teachers_.append(teacher);
    ++revision_;
    return {};
}

// Adds a test or replaces the one with the same id as a whole, its questions and records included.
// The checks come before the first change.
Status ExamStore::add_test(const ExamTest& test) {
    for (const auto& [what, text] : {std::pair{QStringLiteral("test id"), test.id},
                                     {QStringLiteral("test password"), test.password},
                                     {QStringLiteral("test owner"), test.owner},
                                     {QStringLiteral("test name"), test.description}}) {
        if (Status s = carried(what, text); !s) return s;
    }
    for (const auto& [seq, fields] : test.questions) {
        // Numbers run from 1 to kMaxExamQuestions and may have gaps, but a question must have its
        // full set of fields.
        if (seq < 1 || seq > kMaxExamQuestions || fields.size() != kExamQuestionFields) {
            return fail(QStringLiteral("question %1 is no question").arg(seq));
        }
        for (const QString& f : fields) {
            if (Status s = carried(QStringLiteral("question %1").arg(seq), f); !s) return s;
        }
    }
    if (ExamTest* t = find_test(test.id)) *t = test;
    else tests_.append(test);
    ++revision_;
    return {};
}

// Gives a pointer into teachers_, or nullptr. It is good until the list next grows or shrinks, so
// use it before appending.
ExamTeacher* ExamStore::find_teacher(const QString& id) {
    const auto it = std::find_if(teachers_.begin(), teachers_.end(), [&](const ExamTeacher& t) { return t.id == id; });
    return it == teachers_.end() ? nullptr : &*it;
}

ExamTest* ExamStore::find_test(const QString& id) {
    const auto it = std::find_if(tests_.begin(), tests_.end(), [&](const ExamTest& t) { return t.id == id; });
    return it == tests_.end() ? nullptr : &*it;
}

// The const lookups reuse the finders, which just search; the pointer goes out as const again.
const ExamTeacher* ExamStore::teacher(const QString& id) const { return const_cast<ExamStore*>(this)->find_teacher(id); }
const ExamTest* ExamStore::test(const QString& id) const { return const_cast<ExamStore*>(this)->find_test(id); }

// nullptr stands for a student who is not registered, which callers must expect: records can name
// such a student.
const ExamStudent* ExamStore::student(const QString& id) const {
    const auto it = students_.constFind(id);
    return it == students_.cend() ? nullptr : &*it;
}

// Answers one request. The path loses its first character and is lowered, so "/Test72.ASP" becomes
// "test72.asp" and matches as loosely as in serves(). A branch runs its checks before it changes
// anything, and raises revision_ with a change.
PageReply ExamStore::answer(const QString& path, const QString& query_string) {
    const QString page = path.mid(1).toLower();
    const PageQuery query(query_string);
    // The values come back in the order the names are given, which is why the branches address
    // them by index; a failed take is turned into a refusal.
    auto take = [&query](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* n : names) list.append(QLatin1String(n));
        return query.take(list);
    };
    // A test of the teacher `id`; another teacher's test is as good as none.
    auto owned_test = [this](const QString& owner, const QString& test_id) -> Result<ExamTest*> {
        ExamTest* t = find_test(test_id);
        if (!t || t->owner != owner) return fail(QStringLiteral("no test \"%1\" of \"%2\"").arg(test_id, owner));
        return t;
    };

    if (page == u"test72.asp") {
        const Result<QStringList> keys = take({"id", "pass"});
        if (!keys) return refused_page(keys.error());
        const ExamTeacher* t = find_teacher(keys->at(0));
        // An unknown teacher and a wrong password get the same refusal.
        if (!t || t->password != keys->at(1)) return refused_page(QStringLiteral("login of \"%1\"").arg(keys->at(0)));
        PageTable table;
        table.row({t->role, t->name});
        return table.reply(QStringLiteral("login of \"%1\"").arg(t->id));
    }
    if (page == u"test73.asp") {
        const Result<QStringList> keys = take({"id", "pass", "name"});
        if (!keys) return refused_page(keys.error());
        const QString& id = keys->at(0);
        if (id.isEmpty()) return refused_page(QStringLiteral("empty id"));
        // Registration does not overwrite: a known id is refused, where add_teacher() would
        // replace the teacher.
        if (find_teacher(id)) return refused_page(QStringLiteral("teacher \"%1\" already there").arg(id));
        teachers_.append({id, keys->at(1), keys->at(2), QStringLiteral("tec")});
        ++revision_;
        return done_page(QStringLiteral("teacher \"%1\" made").arg(id));
    }
    if (page == u"test74.asp") {
        const Result<QStringList> keys = take({"id", "pass0", "pass1"});
        if (!keys) return refused_page(keys.error());
        ExamTeacher* t = find_teacher(keys->at(0));
        if (!t || t->password != keys->at(1)) return refused_page(QStringLiteral("password of \"%1\"").arg(keys->at(0)));
        t->password = keys->at(2);
        ++revision_;
        return done_page(QStringLiteral("password of \"%1\" changed").arg(t->id));
    }
    // Opens a test for its teacher, or makes it when the id is new. The first cell tells which
    // happened, create or load; after load the stored questions follow as rows. An existing test
    // opens for its owner alone, and with its password.
    if (page == u"test75.asp") {
        const Result<QStringList> keys = take({"id", "testid", "pass"});
        if (!keys) return refused_page(keys.error());
        const QString &owner = keys->at(0), &test_id = keys->at(1), &password = keys->at(2);
        if (!find_teacher(owner)) return refused_page(QStringLiteral("no teacher \"%1\"").arg(owner));
        if (test_id.isEmpty()) return refused_page(QStringLiteral("empty testid"));
        PageTable table;
        ExamTest* t = find_test(test_id);
        if (!t) {
            // A new test starts with no questions and no description; test76.asp fills them in.
            ExamTest made;
            made.id = test_id;
            made.password = password;
            made.owner = owner;
            made.created = today_();
            tests_.append(made);
            ++revision_;
            table.row({QStringLiteral("create"), QString()});
            return table.reply(QStringLiteral("test \"%1\" of \"%2\" made").arg(test_id, owner));
        }
        if (t->owner != owner) return refused_page(QStringLiteral("test \"%1\" is not of \"%2\"").arg(test_id, owner));
        if (t->password != password) return refused_page(QStringLiteral("password of test \"%1\"").arg(test_id));
        table.row({QStringLiteral("load"), t->description});
        for (const auto& [seq, fields] : t->questions) table.row(question_row(seq, fields));
        return table.reply(QStringLiteral("test \"%1\" loaded, questions: %2").arg(test_id).arg(t->questions.size()));
    }
    // Stores one question for each request; the request with eod=Y closes the list and sets the
    // description.
    if (page == u"test76.asp") {
        const Result<QStringList> keys = take({"id", "testid", "seq"});
        if (!keys) return refused_page(keys.error());
        const Result<QStringList> fields = query.take(kQuestionKeys);
        if (!fields) return refused_page(fields.error());
        const Result<ExamTest*> t = owned_test(keys->at(0), keys->at(1));
        if (!t) return refused_page(t.error());
        const std::optional<int> seq = whole_number(keys->at(2));
        if (!seq || *seq < 1 || *seq > kMaxExamQuestions) return refused_page(QStringLiteral("seq \"%1\"").arg(keys->at(2)));
        const bool last = query.value(QStringLiteral("eod")) == u"Y";
        const QString description = query.value(QStringLiteral("ps"));
        // ps is checked just for the last question, as it is stored with that one alone, and
        // before the question goes in, so a refusal leaves the test as it was.
        if (last) {
            if (Status s = carried(QStringLiteral("ps"), description); !s) return refused_page(s.error());
        }
        ExamTest& test = **t;
        test.questions[*seq] = *fields;
        ++revision_;
        // An earlier question ends here. For the last one, numbers above it are dropped: with 1 to
        // 5 stored and a save that ends at 3, upper_bound(3) points at 4, so 4 and 5 go.
        if (!last) return done_page(QStringLiteral("question %1 of test \"%2\" stored").arg(*seq).arg(test.id));
        // The list ends here: questions deleted in the window since the last save go.
        test.questions.erase(test.questions.upper_bound(*seq), test.questions.end());
        test.description = description;
        return done_page(QStringLiteral("question %1 of test \"%2\" stored, the last").arg(*seq).arg(test.id));
    }
    // A student opens a test by its id and password; the owner is not asked for but comes back in
    // the first row.
    if (page == u"test77.asp") {
        const Result<QStringList> keys = take({"testid", "pass"});
        if (!keys) return refused_page(keys.error());
        const ExamTest* t = find_test(keys->at(0));
        if (!t || t->password != keys->at(1)) return refused_page(QStringLiteral("test \"%1\"").arg(keys->at(0)));
        // k = 1: the questions follow the title.
        PageTable table;
        table.row({QStringLiteral("1"), t->owner, t->description});
        for (const auto& [seq, fields] : t->questions) table.row(question_row(seq, fields));
        return table.reply(QStringLiteral("test \"%1\" for a student, questions: %2").arg(t->id).arg(t->questions.size()));
    }
    if (page == u"test78.asp") {
        const Result<QStringList> keys = take({"id", "name", "maj", "gra", "cla"});
        if (!keys) return refused_page(keys.error());
        if (keys->at(0).isEmpty()) return refused_page(QStringLiteral("empty id"));
        // Registering again with the same id replaces the earlier entry.
        students_.insert(keys->at(0), {keys->at(1), keys->at(2), keys->at(3), keys->at(4)});
        ++revision_;
        return done_page(QStringLiteral("student \"%1\" registered").arg(keys->at(0)));
    }
    if (page == u"test79.asp") {
        // Built first so that refusals can quote the report too. Passwords are masked while the
        // query is still percent-encoded, because a decoded & or = inside a value would shift the
        // borders of the pairs.
        const QString report = QStringLiteral("report %1").arg(QUrl::fromPercentEncoding(masked_query(query_string).toUtf8()));
        const Result<QStringList> keys = take({"id", "testid", "stuid", "seq", "oseq", "knum", "odate", "otme", "op",
                                               "prc", "qty", "perm", "pos"});
        if (!keys) return refused_page(keys.error() + QStringLiteral(": ") + report);
        const Result<ExamTest*> t = owned_test(keys->at(0), keys->at(1));
        if (!t) return refused_page(t.error() + QStringLiteral(": ") + report);
        // The question and the order number order the records; both count from 1.
        for (int i : {3, 4}) {
            // Places 3 and 4 are seq and oseq; a text that is no whole number counts as 0 and is
            // refused like one.
            if (whole_number(keys->at(i)).value_or(0) < 1) return refused_page(QStringLiteral("no order number: ") + report);
        }
        // Places 0 and 1 named the teacher and the test; the eleven texts from 2 on make the
        // record, in the order record_texts() gives them back.
        const QStringList& k = *keys;
        (*t)->records.append({k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12]});
        ++revision_;
        return done_page(report);
    }
    if (page == u"test80.asp") {
        const Result<QStringList> keys = take({"stuid"});
        if (!keys) return refused_page(keys.error());
        const ExamStudent* s = student(keys->at(0));
        // An unknown student is answered with an empty table, not refused.
        if (!s) return PageTable().reply(QStringLiteral("no student \"%1\"").arg(keys->at(0)));
        PageTable table;
        table.row({s->name, s->department, s->year, s->class_name});
        return table.reply(QStringLiteral("student \"%1\"").arg(keys->at(0)));
    }
    if (page == u"test81.asp") {
        const Result<QStringList> keys = take({"id", "testid", "stuid"});
        if (!keys) return refused_page(keys.error());
        const Result<ExamTest*> t = owned_test(keys->at(0), keys->at(1));
        if (!t) return refused_page(t.error());
        PageTable table;
        int count = 0;
        const QList<ExamRecord>& records = (*t)->records;
        // Walks backwards so that the latest report comes first.
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (it->student_id != keys->at(2)) continue;
            table.row({it->seq, it->oseq, it->perm});
            ++count;
        }
        // With no records a single row of 0 goes out instead of an empty table.
        if (count == 0) table.row({QStringLiteral("0")});
        return table.reply(QStringLiteral("records of \"%1\" in test \"%2\": %3").arg(keys->at(2), keys->at(1)).arg(count));
    }
    // An id that owns no test, known or not, gets an empty table.
    if (page == u"test82.asp") {
        const Result<QStringList> keys = take({"id"});
        if (!keys) return refused_page(keys.error());
        PageTable table;
        int count = 0;
        for (const ExamTest& t : tests_) {
            if (t.owner != keys->at(0)) continue;
            table.row({t.id, t.password, t.description, QString::number(t.questions.size()), created_text(t.created)});
            ++count;
        }
        return table.reply(QStringLiteral("tests of \"%1\": %2").arg(keys->at(0)).arg(count));
    }
    if (page == u"test83.asp") {
        const Result<QStringList> keys = take({"id", "testid"});
        if (!keys) return refused_page(keys.error());
        const Result<ExamTest*> t = owned_test(keys->at(0), keys->at(1));
        if (!t) return refused_page(t.error());
        // The questions and records go with the test; students stay registered. The pointer in t
        // no longer leads to this test afterwards, so the reply takes the id from the keys.
        tests_.removeIf([&](const ExamTest& test) { return &test == *t; });
        ++revision_;
        return done_page(QStringLiteral("test \"%1\" deleted").arg(keys->at(1)));
    }
    if (page == u"test84.asp") {
        const Result<QStringList> keys = take({"id", "testid"});
        if (!keys) return refused_page(keys.error());
        const Result<ExamTest*> t = owned_test(keys->at(0), keys->at(1));
        if (!t) return refused_page(t.error());
        // Each student's records together, the students in the order they first reported.
        const QList<ExamRecord>& records = (*t)->records;
        // Collects each student id once. Reports by B, A, B give the order B, A, and the rows
        // below come out as B, B, A.
        QStringList order;
        for (const ExamRecord& r : records) {
            if (!order.contains(r.student_id)) order.append(r.student_id);
        }
        PageTable table;
        for (const QString& id : order) {
            // Records are listed even if the student is not registered; the name cell is then
            // empty.
            const ExamStudent* s = student(id);
            const QString name = s ? s->name : QString();
            for (const ExamRecord& r : records) {
                if (r.student_id != id) continue;
                table.row({r.student_id, name, r.seq, r.oseq, r.knum, r.odate, r.otme, r.op, r.prc, r.qty, r.perm, r.pos});
            }
        }
        return table.reply(QStringLiteral("records of test \"%1\": %2").arg(keys->at(1)).arg(records.size()));
    }
    return refused_page(QStringLiteral("no page %1").arg(path));
}

// Builds a store with one teacher and one test set in the feed's history. It fails when the
// teacher's id or password is empty, when the history is too short or when its days cannot be
// written as ROC dates.
Result<ExamStore> demo_exam_store(QuoteFeed& feed, const DemoExamOptions& options) {
    if (options.teacher_id.isEmpty()) return fail(QStringLiteral("the teacher id is empty"));
    if (options.teacher_password.isEmpty()) return fail(QStringLiteral("the teacher password is empty"));
    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();

    // Trading days of the history: a scenario from there always has its bars.
    const std::optional<RocDate> last = roc_from_gregorian(feed.history_last_day());
    QList<int> days;
    if (last) {
        const int last_day = roc_date_number(*last);
        // The bars are taken to come in date order: the loop stops at the first one past the last
        // history day, and a day with many bars is added once because equal days are neighbours.
        for (const FeedBar& b : feed.bars(QStringLiteral("TX"))) {
            if (b.date > last_day) break;
            if (days.isEmpty() || days.last() != b.date) days.append(b.date);
        }
    }
    // Eleven days are needed for the index size - 11 below. With exactly 11 the first question
    // starts on day 0 and the second on day 5; with 20 on days 9 and 14, leaving 10 and 5 later
    // days.
    if (days.size() < 11) return fail(QStringLiteral("the history has too few days for the demo test"));
    const std::optional<QString> early = roc_date_text(days[days.size() - 11]);
    const std::optional<QString> late = roc_date_text(days[days.size() - 6]);
    if (!early || !late) return fail(QStringLiteral("the history's days are no ROC dates"));

    const QString product = QString::fromUtf16(kDemoProduct);
    ExamTest test;
    test.id = QString::fromUtf16(kDemoTestId);
    test.password = options.test_password;
    test.owner = options.teacher_id;
    test.description = QString::fromUtf16(kDemoTestName);
    test.created = today;
    // stdte, sttme, prod, prek, trdk, maxq, hidek, pertrd, think, endtme, prgexe
    test.questions[1] = {*early, QStringLiteral("0850"), product, QStringLiteral("600"), QStringLiteral("60"),
                         QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"),
                         QStringLiteral("9999"), QStringLiteral("0")};
    // Besides day and time, this question differs from the first in maxq, hidek, pertrd and think.
    test.questions[2] = {*late, QStringLiteral("0900"), product, QStringLiteral("600"), QStringLiteral("60"),
                         QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("60"),
                         QStringLiteral("9999"), QStringLiteral("0")};

    // A given day is fixed as the store's date for tests made later; otherwise the empty function
    // makes the constructor use the system's date.
    ExamStore store(options.today.isValid() ? std::function<QDate()>([today] { return today; })
                                            : std::function<QDate()>());
    if (Status s = store.add_teacher({options.teacher_id, options.teacher_password,
                                      QString::fromUtf16(kDemoTeacherName), QStringLiteral("tec")});
        !s) {
        return s.failure();
    }
    if (Status s = store.add_test(test); !s) return s.failure();
    return store;
}

namespace {

// An order report's texts in the order of the page's keys, from stuid on.
QStringList record_texts(const ExamRecord& r) {
    // restore() reads these by position, so a change here must be made there and in kRecordTexts
    // too.
    return {r.student_id, r.seq, r.oseq, r.knum, r.odate, r.otme, r.op, r.prc, r.qty, r.perm, r.pos};
}
constexpr int kRecordTexts = 11;

QJsonArray exam_texts(const QStringList& texts) { return QJsonArray::fromStringList(texts); }

}  // namespace

// Writes the state as three arrays; revision_ is not part of it. Each question carries its number
// because numbers may have gaps, while records and students are plain lists of texts read back by
// position.
QJsonObject ExamStore::saved() const {
    QJsonArray teachers;
    for (const ExamTeacher& t : teachers_) {
        teachers.append(QJsonObject{{QStringLiteral("id"), t.id},
                                    {QStringLiteral("password"), t.password},
                                    {QStringLiteral("name"), t.name},
                                    {QStringLiteral("role"), t.role}});
    }
    QJsonArray tests;
    for (const ExamTest& t : tests_) {
        QJsonArray questions;
        for (const auto& [seq, fields] : t.questions) {
            questions.append(QJsonObject{{QStringLiteral("seq"), seq}, {QStringLiteral("fields"), exam_texts(fields)}});
        }
        QJsonArray records;
        for (const ExamRecord& r : t.records) records.append(exam_texts(record_texts(r)));
        tests.append(QJsonObject{{QStringLiteral("id"), t.id},
                                 {QStringLiteral("password"), t.password},
                                 {QStringLiteral("owner"), t.owner},
                                 {QStringLiteral("description"), t.description},
                                 {QStringLiteral("created"), t.created.toString(Qt::ISODate)},
                                 {QStringLiteral("questions"), questions},
                                 {QStringLiteral("records"), records}});
    }
    QJsonArray students;
    for (auto it = students_.cbegin(); it != students_.cend(); ++it) {
        students.append(exam_texts({it.key(), it->name, it->department, it->year, it->class_name}));
    }
    return {{QStringLiteral("teachers"), teachers}, {QStringLiteral("tests"), tests}, {QStringLiteral("students"), students}};
}

// Replaces the store's contents with a saved state. Everything is read into a second store first
// and moved over at the end, so a failure at any point leaves this one as it was.
Status ExamStore::restore(const QJsonObject& saved) {
    ExamStore read(today_);
    const Result<QJsonArray> teachers = state_array(saved, "teachers");
    if (!teachers) return teachers.failure();
    for (const QJsonValue& v : *teachers) {
        const QJsonObject o = v.toObject();
        const Result<QString> id = state_text(o, "id"), password = state_text(o, "password"), name = state_text(o, "name"),
                              role = state_text(o, "role");
        for (const Result<QString>* r : {&id, &password, &name, &role}) {
            if (!*r) return fail(QStringLiteral("a teacher's ") + r->error());
        }
        // If an id occurs twice, the later entry replaces the earlier.
        if (Status done = read.add_teacher({*id, *password, *name, *role}); !done) return done;
    }
    const Result<QJsonArray> tests = state_array(saved, "tests");
    if (!tests) return tests.failure();
    for (const QJsonValue& v : *tests) {
        const QJsonObject o = v.toObject();
        ExamTest test;
        const Result<QString> id = state_text(o, "id"), password = state_text(o, "password"), owner = state_text(o, "owner"),
                              description = state_text(o, "description"), created = state_text(o, "created");
        for (const Result<QString>* r : {&id, &password, &owner, &description, &created}) {
            if (!*r) return fail(QStringLiteral("a test's ") + r->error());
        }
        test.id = *id;
        test.password = *password;
        test.owner = *owner;
        test.description = *description;
        test.created = QDate::fromString(*created, Qt::ISODate);
        // fromString() gives an invalid date for a text it cannot read, and such a test is
        // refused.
        if (!test.created.isValid()) return fail(QStringLiteral("test \"%1\" has no date").arg(test.id));
        const Result<QJsonArray> questions = state_array(o, "questions");
        if (!questions) return fail(QStringLiteral("test \"%1\": %2").arg(test.id, questions.error()));
        for (const QJsonValue& q : *questions) {
            const Result<int> seq = state_number(q.toObject(), "seq");
            if (!seq) return fail(QStringLiteral("test \"%1\": %2").arg(test.id, seq.error()));
            const Result<QStringList> fields =
                state_texts(q.toObject().value(QStringLiteral("fields")), QStringLiteral("question %1").arg(*seq), kExamQuestionFields);
            if (!fields) return fail(QStringLiteral("test \"%1\": %2").arg(test.id, fields.error()));
            // The range of the number is checked later, by add_test() at the end of this loop.
            test.questions[*seq] = *fields;
        }
        const Result<QJsonArray> records = state_array(o, "records");
        if (!records) return fail(QStringLiteral("test \"%1\": %2").arg(test.id, records.error()));
        for (const QJsonValue& r : *records) {
            const Result<QStringList> k = state_texts(r, QStringLiteral("a record of test \"%1\"").arg(test.id), kRecordTexts);
            if (!k) return k.failure();
            // add_test() does not look at records, so their texts are checked here.
            for (const QString& text : *k) {
                if (Status done = carried(QStringLiteral("a record of test \"%1\"").arg(test.id), text); !done) return done;
            }
            test.records.append({k->at(0), k->at(1), k->at(2), k->at(3), k->at(4), k->at(5), k->at(6), k->at(7), k->at(8),
                                 k->at(9), k->at(10)});
        }
        if (Status done = read.add_test(test); !done) return done;
    }
    const Result<QJsonArray> students = state_array(saved, "students");
    if (!students) return students.failure();
    for (const QJsonValue& v : *students) {
        // Five texts as saved() writes them: the id, which becomes the key, then name, department,
        // year and class.
        const Result<QStringList> s = state_texts(v, QStringLiteral("a student"), 5);
        if (!s) return s.failure();
        for (const QString& text : *s) {
            if (Status done = carried(QStringLiteral("student \"%1\"").arg(s->at(0)), text); !done) return done;
        }
        read.students_.insert(s->at(0), {s->at(1), s->at(2), s->at(3), s->at(4)});
    }
    // Reached when the whole state was read. revision_ and today_ stay as they are.
    teachers_ = std::move(read.teachers_);
    tests_ = std::move(read.tests_);
    students_ = std::move(read.students_);
    return {};
}

// Replaces the values of pass, pass0 and pass1 by ***, whatever the case of the key:
// "id=a&PASS=b=c" becomes "id=a&PASS=***", as the first = ends the key. The pairs keep their
// order, and one without = stays as it is.
QString masked_query(const QString& query_string) {
    QStringList pairs = query_string.split(u'&');
    for (QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq >= 0 && is_password_key(pair.left(eq).toLower())) pair = pair.left(eq + 1) + QStringLiteral("***");
    }
    return pairs.join(u'&');
}

}  // namespace kavo
