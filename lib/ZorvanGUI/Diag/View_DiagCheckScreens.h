#pragma once

// The two self-test screens that need the operator's eyes and fingers, on
// "LayerDiagUpper" above the diagnostic screen: the display check of the
// command "LCD" (48), which steps through its test patterns at each tap and
// then asks for a pass/fail judgment, and the touch-panel check of the
// command "TOUCH" (50), which draws a dot for every finger until PASS or
// FAIL. Each answers its command to the thread "Diag" with sequence number
// 0 and closes its layer. The console's bridge thread opens them with
// "_Diag_CommandId" and "_Diag_SequenceNo"; the editor registers no view
// holder for them. Qt main thread only.

#include "Widget_DiagPopups.h"

#include "ZorvanWidgetDescriptor.h"

#include "gui_View.h"

#include <QPixmap>
#include <QString>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;
class QTouchEvent;

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class View_DiagLcd : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr std::int32_t kCommandId = 48;
    // The three pictures, then the five colours.
    static constexpr int kPatternCount = 8;
    static const char* const kPictures[3];
    static const char* const kColours[5];

    View_DiagLcd(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_DiagLcd() override;

    int pattern() const { return m_pattern; }
    // Shows the next pattern; after the last one, asks for the judgment.
    HResult nextPattern();
    Widget_DiagPopupJudgment* judgmentPopup() const { return m_judgment; }

    HResult onOpen(const QRect& rect, QVariantMap& args) override;

protected Q_SLOTS:
    void slotPopupJudgmentResult(std::uint32_t result, std::uint32_t commandId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Widget_DiagPopupJudgment* m_judgment = nullptr;
    int m_pattern = 0;
    std::uint32_t m_commandId = kCommandId;
};

class View_DiagTouch : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr std::int32_t kCommandId = 50;

    View_DiagTouch(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_DiagTouch() override;

    static const ZorvanWidgetDescriptor* widgetTable();
    const QPixmap& pixmap() const { return m_pixmap; }
    const QString& coordinateText() const { return m_coordinates; }
    UIWidgets::PAButton* button(std::uint32_t tag) const;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;

protected Q_SLOTS:
    void touchEvent(UIWidgets::PAWidget& widget, QTouchEvent& event, bool& returnConsumed);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    QString m_coordinates;
};

}  // namespace ZORVAN
