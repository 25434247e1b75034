#pragma once
// F_board "站務公告": downloads the bulletins once, 100 ms after it opens, and lists table
// "board" by date and number. It closes as soon as another window becomes active.

#include "common/notifier.h"
#include "messages/bulletin_board.h"

#include <QWidget>
#include <memory>

class QLabel;
class QTableWidget;
class QTimer;

namespace kavo {

inline constexpr const char16_t* kBulletinBoardCaption = u"站務公告";
inline constexpr const char16_t* kBulletinLegend = u"標示欄　★表示重要訊息　〒表示私人訊息";

struct BulletinBoardWindowSetup {
    BulletinBoardSetup board;
    // Message boxes; the window's own when none is given.
    Notifier* notifier = nullptr;
};

struct BulletinBoardControls {
    QTableWidget* MSF1 = nullptr;  // its header row is the grid's fixed row
    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;
};

class BulletinBoardWindow : public QWidget {
    Q_OBJECT
public:
    // Deletes itself when it closes; centred on the screen.
    explicit BulletinBoardWindow(BulletinBoardWindowSetup setup, QWidget* parent = nullptr);
    ~BulletinBoardWindow() override;

    const BulletinBoardControls& controls() const { return c_; }
    BulletinBoard& board() { return board_; }
    // The grid's top row as the list left it, the header row counted as 0.
    int top_row() const { return top_row_; }

signals:
    // The list shows what the refresh left in the table (and its box, if any, was closed).
    void refreshed();

protected:
    bool event(QEvent* event) override;

private:
    void build();
    void refresh();
    void list(const QList<BulletinRecord>& rows);
    // A box of the window's own; the window stays while it is up.
    bool tell(const QString& text, NoticeIcon icon = NoticeIcon::none);

    BulletinBoardWindowSetup setup_;
    std::unique_ptr<Notifier> own_notifier_;
    Notifier* notifier_;
    BulletinBoard board_;
    BulletinBoardControls c_;
    int top_row_ = 1;
    bool telling_ = false;
};

}  // namespace kavo
