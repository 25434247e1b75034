#pragma once
// A grid of the exam windows: a fixed heading row, rows of 370 twips, columns of set widths and
// alignments, and a light-blue back colour for the marked row. Rows count from 1 below the
// heading, as the windows number their lists.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>

namespace kavo {

inline constexpr QRgb kListingMarkedColour = qRgb(190, 230, 250);

struct ListingColumn {
    const char16_t* heading;
    int width;  // twips
    Qt::Alignment alignment;
};

class ListingGrid : public QTableWidget {
    Q_OBJECT
public:
    ListingGrid(const char* name, QList<ListingColumn> columns, QWidget* parent = nullptr);

    // `rows` blank white rows under the heading.
    void lay_out(int rows);
    void put_row(int r, const QStringList& texts);
    void mark_row(int r, bool marked);
    bool row_marked(int r) const;
    QString text(int r, int column) const;

signals:
    // The first click of a double click arrives as a click as well.
    void row_clicked(int r);
    void row_double_clicked(int r);

private:
    QList<ListingColumn> columns_;
};

}  // namespace kavo
