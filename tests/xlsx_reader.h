/*
 * Reads a workbook by running unzip once for each part it needs and walking the XML with a stream
 * reader. read_xlsx() loads the shared strings first, because text cells hold just an index into
 * them, then the sheet names, then each sheet's columns and cells.
 */
#pragma once
// An .xlsx file read back through `unzip -p`: the sheets in workbook order, each with its cell
// texts by address and its column widths.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>
#include <vector>

namespace kavo::testing {

struct XlsxSheet {
    QString name;
    std::map<QString, QString> cells;  // "B12" -> its text, a number as written
    std::map<QString, QString> types;  // "B12" -> "s" for a text, "n" for a number
    std::map<int, double> widths;      // by column number from 1
};

// Gives the member's bytes, or an empty array when unzip ends with an error, which the readers
// then take as a part without content.
inline QByteArray unzip_member(const QString& file, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    unzip.waitForFinished(30000);
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

inline std::vector<XlsxSheet> read_xlsx(const QString& file) {
    std::vector<XlsxSheet> sheets;
    QStringList shared;
    {
        QXmlStreamReader xml(unzip_member(file, QStringLiteral("xl/sharedStrings.xml")));
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            // A shared string may be split into several t runs; they are joined until its si
            // closes, so the position in the list stays the index that cells refer to.
            if (xml.isStartElement() && xml.name() == u"si") text.clear();
            if (xml.isStartElement() && xml.name() == u"t") text += xml.readElementText();
            if (xml.isEndElement() && xml.name() == u"si") shared << text;
        }
    }
    QXmlStreamReader book(unzip_member(file, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == u"sheet") sheets.push_back(XlsxSheet{book.attributes().value(QLatin1String("name")).toString(), {}, {}, {}});
    }
    // The writer numbers the sheet parts in workbook order.
    for (size_t i = 0; i < sheets.size(); ++i) {
        QXmlStreamReader xml(unzip_member(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1)));
        QString address;
        QString type;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"col") {
                const int first = xml.attributes().value(QLatin1String("min")).toInt();
                const int last = xml.attributes().value(QLatin1String("max")).toInt();
                // One col element can cover a range: min 2 and max 4 set the widths of columns 2,
                // 3 and 4.
                for (int c = first; c <= last; ++c) sheets[i].widths[c] = xml.attributes().value(QLatin1String("width")).toDouble();
            } else if (xml.name() == u"c") {
                // Address and type are kept for the v element that follows inside the same cell; a
                // cell without v gets no entry.
                address = xml.attributes().value(QLatin1String("r")).toString();
                type = xml.attributes().value(QLatin1String("t")).toString();
            } else if (xml.name() == u"v") {
                const QString v = xml.readElementText();
                // For type s the value is an index, and one outside the list gives an empty text.
                sheets[i].cells[address] = type == u"s" ? shared.value(v.toInt()) : v;
                sheets[i].types[address] = type == u"s" ? QStringLiteral("s") : QStringLiteral("n");
            }
        }
    }
    return sheets;
}

inline QStringList sheet_names(const std::vector<XlsxSheet>& sheets) {
    QStringList names;
    for (const XlsxSheet& s : sheets) names << s.name;
    return names;
}

}  // namespace kavo::testing
