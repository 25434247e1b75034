#pragma once
// The product a running copy shows: its row prod<N> as read, with what follows from the code.

#include <QString>

namespace kavo {

struct InstanceProduct {
    QString code;
    QString caption;
    int product_index = 1;       // position of the code among the thirteen
    bool known = true;           // false: a code none of the thirteen has; TX's session is used
    QString sql_query;
    QString label;               // L_stk: the caption after the code, at most 10 characters
};

// The label of the product: the caption from the character after the code, at most 10.
inline QString product_label(const QString& code, const QString& caption) { return caption.mid(code.size(), 10); }

}  // namespace kavo
