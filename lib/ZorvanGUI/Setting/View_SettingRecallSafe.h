#pragma once

#include "RecallSafeLooks.h"
#include "View_AbstractSetting.h"

#include "gui_PATable.h"

#include <QList>
#include <QPointer>

namespace ZORVAN {

class WidgetButtonForMultiBits;
class Widget_RecallSafeCell;
class ZorvanChInfo;

// The recall-safe screen ("View_SettingRecallSafe", "LayerService"): per
// channel, which parameter groups a scene recall leaves alone, and which
// OMNI OUT patches it leaves alone. Six tabs choose the page
// ("/ConsoleStatus/GUI:0/View_SettingRecallSafe:0/Tab:0/Page:0"): CH, ST IN,
// FX RTN, DCA and OUTPUT list one row per channel or stereo pair under a
// header of column buttons that switch their column for every row at once;
// OMNI OUT shows one button for the patch safe switch of all 16 ports. The
// page's widgets are rebuilt whenever the page changes. The opener may name
// the channel to show ("_ChInfo") or the page ("_Category"). Qt main thread
// only.
class View_SettingRecallSafe : public View_AbstractSetting, public UIWidgets::PATable::ICallBack {
    Q_OBJECT
public:
    static constexpr int kNoCategory = 7;

    // The list; the view is its callback.
    class RecallSafeTable : public UIWidgets::PATable {
    public:
        using UIWidgets::PATable::PATable;
    };

    View_SettingRecallSafe(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingRecallSafe() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult saveState(QVariantMap& args) const override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool eventFilter(QObject* object, QEvent* event) override;

    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool selected) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

    // The page the page parameter names: 0-2 and 4-6 as they are, any other
    // value 0.
    int currentCategory() const;
    // The page shown (kNoCategory before the first).
    int shownCategory() const { return m_category; }
    // The page and list offset (row x 49) that show a channel; -1 for the
    // offset of a channel without a row of its own.
    static void categoryOfChannel(const ZorvanChInfo& channel, int& category, int& offset);
    // Builds page c unless it is shown already; 0x80000000 when the page
    // container is missing.
    HResult showCategory(int c);
    // How often a page was built.
    int pagesBuilt() const { return m_pagesBuilt; }

    RecallSafeTable* table() const { return m_table; }
    // The row's cell (made now if it was not yet), or null.
    Widget_RecallSafeCell* cell(int row) const;
    // The header buttons of the list page (column 0 the safe column), or
    // the OMNI OUT button alone.
    const QList<WidgetButtonForMultiBits*>& headerButtons() const { return m_headers; }
    WidgetButtonForMultiBits* omniOutButton() const { return m_omniOut; }
    UIWidgets::PAWidget* scrollBar() const;

private Q_SLOTS:
    void paintContentsArea(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    HResult buildOmniOutPage();
    HResult buildListPage();

    int m_category = kNoCategory;
    const RecallSafeRow* m_rows = nullptr;
    int m_rowCount = 0;
    int m_pagesBuilt = 0;
    QPointer<UIWidgets::PAWidget> m_contents;
    QPointer<UIWidgets::PAWidget> m_listArea;
    QPointer<UIWidgets::PAWidget> m_scrollBar;
    RecallSafeTable* m_table = nullptr;
    QPointer<UIWidgets::PAWidget> m_topShade;
    QList<WidgetButtonForMultiBits*> m_headers;
    WidgetButtonForMultiBits* m_omniOut = nullptr;
};

}  // namespace ZORVAN
