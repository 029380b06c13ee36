#pragma once

#include "RecallSafeLooks.h"

#include "gui_PALabel.h"
#include "gui_PATable.h"

#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>

namespace UIWidgets {
class PAButton;
}

namespace ZORVAN {

class WidgetButtonForMultiBits;

// One row of the recall-safe list: the channel's identity on the left (kind
// and number, colour, icon and name from its label parameters), its safe
// switch ("SafeOn:0") and one round button per column of the row's mask
// list ("Target:0" with the column's mask, "WithSend:0" for the with-send
// column, none where the row has no such group). Every button waits 300 ms
// before it presses, so that a drag scrolls the list instead. A cell keeps
// its row for its whole life. Qt main thread only.
class Widget_RecallSafeCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    static constexpr int kWidth = 713;
    static constexpr int kHeight = 49;
    static constexpr int kHoldMs = 300;

    // The channel's identity: the kind and number ("CH34", "AUX15/16"), the
    // icon in the channel colour and the name, painted through a cache that
    // is redrawn only after a label parameter changed, a show or
    // invalidate.
    class WidgetChID : public UIWidgets::PABase {
    public:
        WidgetChID(UIWidgets::PALabel* parent, std::int32_t kind, std::int32_t index);
        // Marks the cache stale and schedules a repaint.
        void invalidate();
        // The kind and number of a row's channel on the current model; empty
        // for an unknown kind.
        static QString idText(std::int32_t kind, std::int32_t index);
        QString idText() const { return idText(m_kind, m_index); }
        QString name() const;
        // How often the cache was redrawn.
        int renderCount() const { return m_renders; }

        HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    protected:
        void paintEvent(QPaintEvent* event) override;
        void showEvent(QShowEvent* event) override;

    private:
        void render(QPainter& painter);

        std::int32_t m_kind;
        std::int32_t m_index;
        QPixmap m_cache;
        bool m_dirty = true;
        int m_renders = 0;
    };

    Widget_RecallSafeCell(QWidget* parent, int row, const RecallSafeRow& record);
    ~Widget_RecallSafeCell() override;

    int row() const { return m_row; }
    const RecallSafeRow& record() const { return m_record; }
    WidgetChID* chID() const { return m_chID; }
    WidgetButtonForMultiBits* safeButton() const { return m_safe; }
    // The button of column slot k (0-8), or null where the row has none.
    WidgetButtonForMultiBits* columnButton(int k) const;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setSelected(bool selected) override;

Q_SIGNALS:
    // A column button (not the safe switch) was pressed.
    void pressedCell(UIWidgets::PAButton* pButton);

protected Q_SLOTS:
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    HResult createButtons(UIWidgets::PAWidget* base);

    int m_row;
    RecallSafeRow m_record;
    WidgetChID* m_chID = nullptr;
    WidgetButtonForMultiBits* m_safe = nullptr;
    QList<WidgetButtonForMultiBits*> m_columns;
};

}  // namespace ZORVAN
