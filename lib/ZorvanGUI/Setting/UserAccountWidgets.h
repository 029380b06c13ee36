#pragma once

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PATable.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

// The widgets of the user account and login screens: the large account
// button (icon, user name, comment), a row of the account list (icon, user
// name) and a label that reports its release. The button and the row
// expand "#ACCOUNT" in their children's addresses to their own account.
// The account's password is never shown by any of them: hasBoundText tells
// only whether a bound text is empty. Qt main thread only.
namespace ZORVAN {

class Widget_UserAccountButton : public UIWidgets::PAButton {
    Q_OBJECT
public:
    static constexpr std::int32_t kIconCount = 5;

    // account: the account its children's "#ACCOUNT" stands for (0..4);
    // icon: the icon number 0..4 (any other number draws no icon).
    Widget_UserAccountButton(QWidget* parent, std::int32_t account, std::int32_t icon);

    std::int32_t account() const { return m_account; }
    std::int32_t iconNumber() const { return m_icon; }
    // The icon picture of number icon ("_handled" appended when asked);
    // empty outside 0..4.
    static QString iconPicture(std::int32_t icon, bool handled);
    // The comment as the button shows it: the label's first bound text,
    // "---" when empty; empty for a label without a bound parameter.
    static QString commentText(const UIWidgets::PALabel& label);
    // True when the first bound parameter holds a non-empty text. The text
    // itself goes nowhere: only this answer leaves the read.
    bool hasBoundText() const;

    bool expandAddress(QObject* origin, QString& address) override;

public Q_SLOTS:
    void paintUserIcon(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintUserComment(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    std::int32_t m_account;
    std::int32_t m_icon;
};

class Widget_UserAccountListCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    // account: the account the row shows, -1 for a row without one.
    Widget_UserAccountListCell(QWidget* parent, std::int32_t account);

    std::int32_t account() const { return m_account; }
    // The icon of the row's account ("_sel" appended when selected); empty
    // without an account.
    QString iconPicture() const;

    bool expandAddress(QObject* origin, QString& address) override;

Q_SIGNALS:
    void pressed(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void released(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);

public Q_SLOTS:
    void paintIconUser(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintUserName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    std::int32_t m_account;
};

class Widget_StaticableLabel : public UIWidgets::PALabel {
    Q_OBJECT
public:
    explicit Widget_StaticableLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void released(ZORVAN::Widget_StaticableLabel* pLabel);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Registers "ZORVAN::Widget_StaticableLabel*" with Qt; any number of calls.
void registerStaticableLabelMetaType();

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::Widget_StaticableLabel*)
