#pragma once
// The product a running copy shows: its row prod<N> as read, with what follows from the symbol.

#include <QString>

namespace kavo {

struct InstanceProduct {
    QString symbol;
    QString caption;
    int product_index = 1;       // position of the symbol among the thirteen
    bool known = true;           // false: a symbol none of the thirteen has; TX's session is used
    QString sql_query;
    QString label;               // L_stk: the caption after the symbol, at most 10 characters
};

// The label of the product: the caption from the character after the symbol, at most 10.
inline QString product_label(const QString& symbol, const QString& caption) { return caption.mid(symbol.size(), 10); }

}  // namespace kavo
