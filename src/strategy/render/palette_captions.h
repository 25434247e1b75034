#pragma once
// The captions of the strategy editor's palette buttons that token texts show: the stock code
// item, the numeric and text variables and the arrays. The user may give a numeric variable a
// name of its own; every token rendered afterwards shows that name.

#include <QHash>
#include <QString>
#include <optional>

namespace kavo {

// The numeric and text variables and the arrays: a button each, whose caption their tokens show.
bool has_variable_button(int code);

class PaletteCaptions {
public:
    PaletteCaptions();  // the default captions: 股票代號, Va..Vz, S1$..S10$, A1{}..A10{}

    // Nothing for an index that has no button (fn::Unused112 and fn::Unused113 among them).
    std::optional<QString> caption(int index) const;
    // Renames a button that exists; false (and nothing changed) for one that does not.
    bool set_caption(int index, const QString& caption);
    // Every button back to its default caption.
    void reset();

private:
    QHash<int, QString> captions_;
};

}  // namespace kavo
