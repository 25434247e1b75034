#pragma once
// An .xlsx file read back through `unzip -p`: the sheets in workbook order, each with its cell
// texts by address, the number formats and fill colours of their styles, and its column widths.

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
    // Of the cells with a style, blank ones included: the number format code ("$#,##0.00"),
    // absent for the general format, and the solid fill's colour ("CCFFCC"), absent for none.
    std::map<QString, QString> formats;
    std::map<QString, QString> fills;
    std::map<int, double> widths;      // by column number from 1
};

// A cell style of xl/styles.xml: its number format code and fill colour, empty for none.
struct XlsxStyle {
    QString format;
    QString fill;
};

// The format codes the spreadsheet program knows by number without writing them.
inline QString builtin_number_format(int id) {
    static const std::map<int, QString> codes = {
        {1, QStringLiteral("0")},       {2, QStringLiteral("0.00")},  {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")}, {9, QStringLiteral("0%")},    {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")}, {49, QStringLiteral("@")},
    };
    const auto it = codes.find(id);
    return it == codes.end() ? (id == 0 ? QString() : QStringLiteral("builtin %1").arg(id)) : it->second;
}

inline std::vector<XlsxStyle> read_xlsx_styles(const QByteArray& styles_xml) {
    std::map<int, QString> codes;
    std::vector<QString> fills;
    std::vector<XlsxStyle> styles;
    QXmlStreamReader xml(styles_xml);
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto attribute = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toString(); };
        const QStringView name = xml.name();
        if (name == u"numFmts" || name == u"fills" || name == u"cellXfs" || name == u"cellStyleXfs" || name == u"dxfs") {
            section = name.toString();
        } else if (name == u"numFmt") {
            codes[attribute("numFmtId").toInt()] = attribute("formatCode");
        } else if (section == u"fills" && name == u"fill") {
            fills.emplace_back();
        } else if (section == u"fills" && (name == u"fgColor" || (name == u"bgColor" && fills.back().isEmpty()))) {
            // A solid fill shows its foreground colour; rgb is ARGB.
            fills.back() = attribute("rgb").right(6);
        } else if (section == u"cellXfs" && name == u"xf") {
            const int format = attribute("numFmtId").toInt();
            const auto code = codes.find(format);
            const size_t fill = size_t(attribute("fillId").toInt());
            styles.push_back({code != codes.end() ? code->second : builtin_number_format(format),
                              fill < fills.size() ? fills[fill] : QString()});
        }
    }
    return styles;
}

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
            if (xml.isStartElement() && xml.name() == u"si") text.clear();
            if (xml.isStartElement() && xml.name() == u"t") text += xml.readElementText();
            if (xml.isEndElement() && xml.name() == u"si") shared << text;
        }
    }
    const std::vector<XlsxStyle> styles = read_xlsx_styles(unzip_member(file, QStringLiteral("xl/styles.xml")));
    QXmlStreamReader book(unzip_member(file, QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == u"sheet") {
            sheets.emplace_back();
            sheets.back().name = book.attributes().value(QLatin1String("name")).toString();
        }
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
                for (int c = first; c <= last; ++c) sheets[i].widths[c] = xml.attributes().value(QLatin1String("width")).toDouble();
            } else if (xml.name() == u"c") {
                address = xml.attributes().value(QLatin1String("r")).toString();
                type = xml.attributes().value(QLatin1String("t")).toString();
                const size_t style = size_t(xml.attributes().value(QLatin1String("s")).toInt());
                if (style < styles.size()) {
                    if (!styles[style].format.isEmpty()) sheets[i].formats[address] = styles[style].format;
                    if (!styles[style].fill.isEmpty()) sheets[i].fills[address] = styles[style].fill;
                }
            } else if (xml.name() == u"v") {
                const QString v = xml.readElementText();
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
