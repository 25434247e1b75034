#pragma once
// The examination pages of the demo's server hosts, kept in memory: the teachers, their tests and
// questions, the students and the order reports of their examinations. The workstation writes
// every change to both hosts in turn, so each host keeps a store of its own; one store shared by
// both would take every report twice.

#include "common/result.h"
#include "kavo-quote-server/host_page.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace kavo {

class QuoteFeed;

// A question's fields after its number: stdte, sttme, prod, prek, trdk, maxq, hidek, pertrd,
// think, endtme, prgexe.
inline constexpr int kExamQuestionFields = 11;
// The authoring window's list holds no more.
inline constexpr int kMaxExamQuestions = 100;

struct ExamTeacher {
    QString id;
    QString password;
    QString name;
    QString role;  // "tec" or "adm"
};

struct ExamStudent {
    QString name;
    QString department;
    QString year;
    QString class_name;
};

// One order report of test79.asp, its texts as they came.
struct ExamRecord {
    QString student_id;
    QString seq;
    QString oseq;
    QString knum;
    QString odate;
    QString otme;
    QString op;
    QString prc;
    QString qty;
    QString perm;
    QString pos;
};

struct ExamTest {
    QString id;
    QString password;
    QString owner;        // the teacher's id
    QString description;  // also the test's name in the lists
    QDate created;
    std::map<int, QStringList> questions;  // by question number, kExamQuestionFields texts each
    QList<ExamRecord> records;             // oldest first
};

class ExamStore {
public:
    // `today` dates the tests created through the pages; empty: the system date.
    explicit ExamStore(std::function<QDate()> today = {});

    // "/test72.asp" and the other examination pages, in any case.
    static bool serves(const QString& path);
    // A missing key, or a value the pages could not give back as it came, is refused with the
    // bar pages' empty table; so is a page that is no examination page.
    PageReply answer(const QString& path, const QString& query_string);

    // Fails on a text the pages could not give back; an id already there is replaced.
    Status add_teacher(const ExamTeacher& teacher);
    Status add_test(const ExamTest& test);

    const ExamTeacher* teacher(const QString& id) const;
    const ExamTest* test(const QString& id) const;
    const ExamStudent* student(const QString& id) const;

    // Counts the changes, so that the host saves its state after each one.
    quint64 revision() const { return revision_; }
    // Everything the pages made, for the host's state file; restore() takes it back whole, or
    // fails on a value the pages would not have stored and changes nothing.
    QJsonObject saved() const;
    Status restore(const QJsonObject& saved);

private:
    ExamTeacher* find_teacher(const QString& id);
    ExamTest* find_test(const QString& id);

    std::function<QDate()> today_;
    QList<ExamTeacher> teachers_;
    QList<ExamTest> tests_;  // in the order they were made
    QMap<QString, ExamStudent> students_;
    quint64 revision_ = 0;
};

struct DemoExamOptions {
    QString teacher_id = QStringLiteral("teacher");
    QString teacher_password = QStringLiteral("demo");
    QString test_password = QStringLiteral("demo");
    QDate today;  // the day of the demo test and of tests made later; invalid: the system date
};

inline constexpr const char16_t* kDemoTeacherName = u"示範教師";
inline constexpr const char16_t* kDemoTestId = u"demo";
inline constexpr const char16_t* kDemoTestName = u"示範測驗";
inline constexpr const char16_t* kDemoProduct = u"TX5 台指期五分線";

// The demo teacher and the demo test of two questions, on the 10th and the 5th trading day
// before the last day of the feed's history, so that both scenarios always have their bars.
// Fails on an option the pages cannot carry or the login cannot send.
Result<ExamStore> demo_exam_store(QuoteFeed& feed, const DemoExamOptions& options);

// A query string with the values of its password keys (pass, pass0, pass1) masked, for the log.
QString masked_query(const QString& query_string);

}  // namespace kavo
