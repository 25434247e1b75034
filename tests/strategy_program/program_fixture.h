#pragma once
// A data root in a temporary folder with the install folder c:\mirvap, and helpers that look at
// container files on disk without going through the reader.

#include "common/code_page.h"
#include "platform/virtual_drive.h"
#include "strategy/program/container_tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace kavo::testing {

// The author identity the tests write into containers and expect back.
inline const QString kGuid = QStringLiteral("0F3A9C2E-1B4D-4E8F-9A6B-3C5D7E9F1A2B");

class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("c/mirvap"))); }

    QString host(const QString& name) const { return dir_.path() + QStringLiteral("/c/mirvap/") + name; }
    static QString path(const QString& name) { return QStringLiteral("c:\\mirvap\\") + name; }

    QByteArray bytes(const QString& name) const {
        QFile file(host(name));
        if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return file.readAll();
    }

    void put(const QString& name, const QByteArray& data) const {
        QFile file(host(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }

    // The file's lines without quotes, in Big5.
    QStringList lines(const QString& name) const {
        const Result<QString> text = big5_.decode(bytes(name));
        if (!text) return {};
        QStringList out = text->split(QStringLiteral("\r\n"));
        if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
        for (QString& line : out) line = line.mid(1, line.size() - 2);
        return out;
    }

    void put_lines(const QString& name, const QStringList& unquoted) const {
        QString text;
        for (const QString& line : unquoted) text += u'"' + line + QStringLiteral("\"\r\n");
        const Result<QByteArray> encoded = big5_.encode(text);
        ASSERT_TRUE(encoded.ok()) << encoded.error().toStdString();
        put(name, *encoded);
    }

    QTemporaryDir dir_;
    DriveMapper drives_{dir_.path()};
    const CodePage big5_ = CodePage::big5();
};

// Where the stream characters of a container lie: the body lines joined, each filler run read
// from the table, with no regard to line ends.
struct StreamLayout {
    QString stream;               // up to and including the end mark
    QList<qsizetype> positions;   // 0-based offsets of the stream characters in the joined body
    QString filler;               // every filler character before the end mark, in order
    QString tail;                 // everything after the end mark
};

inline StreamLayout stream_layout(const QStringList& unquoted) {
    StreamLayout layout;
    const int row = unquoted[0][49].unicode() - u'0';
    const QString body = unquoted.mid(1).join(QString());
    qsizetype at = 0;
    for (unsigned k = 0; at < body.size(); ++k) {
        const int run = noise_skip_table[k % 13][row];
        layout.filler += body.mid(at, run);
        at += run;
        if (at >= body.size()) break;
        layout.positions.append(at);
        layout.stream += body[at];
        if (body[at++] == u'～') {
            layout.tail = body.mid(at);
            break;
        }
    }
    return layout;
}

}  // namespace kavo::testing
