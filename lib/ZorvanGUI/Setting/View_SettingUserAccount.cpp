/*
 * Backs two setting screens: a user account list and an analogue clock. On the account screen the
 * table selection decides currentAccount, which the release handlers pass as an argument to the
 * view they open, so the selection must be settled before a button acts on it. A touched cell and
 * a changed selection reach that index by separate slots, and both end in a repaint request. The
 * clock reads the system time afresh at each paint, turns it into hand end points and draws them;
 * it keeps no time of its own.
 */
#include "View_SettingUserAccount.h"

#include "gui_PATable.h"
#include "gui_Painting.h"
#include "os_network.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ZORVAN {

View_SettingUserAccount::View_SettingUserAccount(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingUserAccount"));
    registerStaticableLabelMetaType();
}

View_SettingUserAccount::~View_SettingUserAccount() = default;

// Requests a repaint through the Qt event loop, so currentAccount has to be set by the time the
// paint runs, and several requests may merge into one.
void View_SettingUserAccount::refreshAccount() { update(); }

void View_SettingUserAccount::paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawNinePatch(painter, widget.rect(), QStringLiteral(":/Setting/UserAccount/list_bg"), 0, 0, 0,
                                   0);
}

// A cell with a negative account, or the row already selected, leaves everything as it is.
// Otherwise the old selection is cleared first, so that the touched row replaces it.
void View_SettingUserAccount::selectedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index)
{
    auto* cell = qobject_cast<Widget_UserAccountListCell*>(pWidget);
    if (cell == nullptr || cell->account() < 0 || table == nullptr ||
        static_cast<int>(index) == table->selectedIndex()) {
        return;
    }
    (void)table->deselectAll();
    (void)table->setSelected(static_cast<int>(index), false);
    currentAccount = cell->account();
    refreshAccount();
}

// Keeps the selection on a row that has an account, then brings currentAccount into line with it.
void View_SettingUserAccount::changeSelected()
{
    if (table == nullptr) {
        return;
    }
    const int row = table->selectedIndex();
    auto* cell = qobject_cast<Widget_UserAccountListCell*>(table->cell(row));
    if (cell == nullptr) {
        return;
    }
    std::int32_t account = cell->account();
    if (account < 0) {
        // A row without an account hands the selection on: row 0 or below goes to the first
        // account row, a row past the last account row goes back to that last one.
        const int replacement = row <= 0 ? kFirstAccountRow : std::min(row, kLastAccountRow);
        (void)table->deselectAll();
        (void)table->setSelected(replacement, false);
        account = replacement - kFirstAccountRow;
    }
    // An unchanged account needs no repaint, for instance when selectedCell() has already stored
    // it.
    if (account != currentAccount) {
        currentAccount = account;
        refreshAccount();
    }
}

// A null editMode leaves the _EditMode key out of the arguments altogether. Without a GUI system
// nothing opens.
void View_SettingUserAccount::openEditor(const char* view, const char* editMode)
{
    QVariantMap args;
    args.insert(QStringLiteral("_UserAccountIndex"), currentAccount);
    if (editMode != nullptr) {
        args.insert(QStringLiteral("_EditMode"), QLatin1String(editMode));
    }
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->openView(QLatin1String(view), args, true);
    }
}

void View_SettingUserAccount::releasedUserLevel(UIWidgets::PAButton*)
{
    QVariantMap args;
    args.insert(QStringLiteral("_LeftButton"), QStringLiteral("View_SettingUserAccount"));
    args.insert(QStringLiteral("_UserAccountIndex"), currentAccount);
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->openView(QStringLiteral("View_SettingUserLevel"), args, true);
    }
}

void View_SettingUserAccount::releasedPassword(UIWidgets::PAButton*)
{
    openEditor("View_KeyboardUserPassword", nullptr);
}

void View_SettingUserAccount::releasedUserName(Widget_StaticableLabel*)
{
    openEditor("View_KeyboardUserNameComment", "UserName");
}

void View_SettingUserAccount::releasedComment(Widget_StaticableLabel*)
{
    openEditor("View_KeyboardUserNameComment", "Comment");
}

// ---- Time screen ------------------------------------------------------------------

std::array<View_SettingTime::Hand, 3> View_SettingTime::hands(int hour, int minute, int second, const QPoint& centre)
{
    constexpr double kTwoPi = 2 * 3.1415926;
    constexpr double kQuarter = 1.5707963;
    const double h = static_cast<double>(hour % 12);
    const double m = static_cast<double>(minute);
    const double s = static_cast<double>(second);
    const double radians[3] = {(h / 12 + m / 60 / 12) * kTwoPi - kQuarter, (s / 60 / 60 + m / 60) * kTwoPi - kQuarter,
                               s / 60 * kTwoPi - kQuarter};
    const int lengths[3] = {50, 75, 75};
    std::array<Hand, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const double a = radians[i];
        out[static_cast<std::size_t>(i)].degrees = (a + kQuarter) * 360.0 / kTwoPi;
        out[static_cast<std::size_t>(i)].end =
            QPoint(static_cast<int>(centre.x() + std::cos(a) * lengths[i]),
                   static_cast<int>(centre.y() + std::sin(a) * lengths[i]));
    }
    return out;
}

View_SettingTime::View_SettingTime(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingTime"));
}

View_SettingTime::~View_SettingTime() = default;

QTime View_SettingTime::localTime() const
{
    int year = 0;
    int month = 0;
    int day = 0;
    int weekday = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // A failed clock read shows as midnight.
    if (hlib_failed(os_getLocalTime(&year, &month, &day, &weekday, &hour, &minute, &second))) {
        return QTime(0, 0, 0);
    }
    // A leap second of 60 would make the QTime invalid, and its parts would then read as -1.
    return QTime(hour, minute, std::min(second, 59));
}

void View_SettingTime::releaseButton(UIWidgets::PAButton*)
{
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->openView(QStringLiteral("View_SettingDateTime"), QVariantMap(), true);
    }
}

void View_SettingTime::paintClock(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    const QTime now = localTime();
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect area = widget.rect();
    const QPoint c = area.center();
    // The ring's pen is 18 wide and reaches 9 pixels outside the ellipse, so the inset of 10 keeps
    // it inside the widget.
    const QRect dial = area.adjusted(10, 10, -10, -10);

    painter.setPen(QPen(Qt::white, 18, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(dial);

    painter.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    const QPoint marks[4] = {QPoint(c.x(), dial.top() + 23), QPoint(c.x(), dial.bottom() - 23),
                             QPoint(dial.left() + 23, c.y()), QPoint(dial.right() - 23, c.y())};
    painter.drawPoints(marks, 4);

    // Order follows hands(): hour, minute, second. The second hand is drawn last and lies on top.
    const std::array<Hand, 3> h = hands(now.hour(), now.minute(), now.second(), c);
    const QPen hand(QColor(255, 255, 255, 192), 20, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(hand);
    painter.drawLine(c, h[0].end);
    painter.drawLine(c, h[1].end);
    painter.setPen(QPen(Qt::green, 2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.drawLine(c, h[2].end);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace ZORVAN
