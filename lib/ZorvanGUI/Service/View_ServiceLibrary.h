#pragma once

#include "LibraryItemCacheList.h"
#include "ServiceBankChanges.h"
#include "View_AbstractService.h"
#include "Widget_PopupMenu.h"

#include "ZorvanChInfo.h"
#include "ZorvanMMSLinkControl.h"
#include "gui_PATable.h"
#include "gui_View.h"
#include "mmsf_FieldCollection.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <cstdint>

namespace UIWidgets {
class HUIButtonEvent;
class PABase;
class PAButton;
class PALabel;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ChNamePlate;
class Widget_LibraryListCell;
class Widget_ScrollBar;
class ZorvanTable;

// The library screen ("View_ServiceLibrary" on "LayerLibrary"): the items
// of bank A or B that fit the channel being edited, sorted by the headers,
// filtered by category, each bank keeping its selection and scroll place;
// from it the user recalls a whole channel or one module, stores, stores
// as, edits, deletes, locks, rates, copies, cuts and pastes items (with the
// user's permissions and the confirmation preferences), and in the editor
// drags an item out as a file. The console GUI system opens it for the
// selected channel (or the effect return of the effect page) and the page
// it came from, which chooses the module a module recall replaces. Service
// number 0: no nozzle, no tool-bar tab. The screen lives as long as its
// persistent holder, so the bank, the bank memory, the sort keys and the
// remembered categories survive closing. The shown bank is read again at
// every refresh (the device-control thread's report of a change of the
// lists) and at once after an item operation of the list model changed it.
// A damaged item's row (LibraryItemCache::damaged) shows why in the
// Information pane; Store on it stores a new item in its place through the
// keyboard (titled as the user types, as Store As), and what needs the
// item's contents (recall, edit, copy, cut, delete, lock, rating, the drag)
// is greyed or refused. Qt main thread only.
class View_ServiceLibrary : public View_AbstractService,
                            public UIWidgets::PATable::ICallBack,
                            public IServiceBankListener {
    Q_OBJECT
public:
    // Refuses every channel the screen cannot work on (library group 4:
    // groups, DCA, monitor, invalid codes), so the library key never closes
    // the service screen for nothing.
    class ViewHolder_ServiceLibrary : public UIWidgets::ViewHolder {
    public:
        ViewHolder_ServiceLibrary(QObject* parent, const char* layerName, const char* viewName, bool persistent);
        bool canOpen(QVariantMap& args) override;
        bool canClose() override { return true; }
        UIWidgets::View* createInstance(QWidget* parent) override;
    };

    // Widget tags.
    enum Tag : std::uint32_t {
        kTagRecallModule = 1,
        kTagVerticalLine = 2,
        kTagRecallBase = 3,
        kTagRecallCH = 4,
        kTagFilter1 = 5,
        kTagFilter2 = 6,
        kTagFilter3 = 7,
        kTagFilterLabel1 = 8,
        kTagFilterLabel2 = 9,
        kTagFilterLabel3 = 10,
        kTagStoreAs = 11,
        kTagStore = 12,
        kTagEdit = 13,
        kTagBankA = 14,
        kTagBankB = 15,
        kTagCategory = 16,
        kTagHeaderTitle = 17,
        kTagHeaderLock = 18,
        kTagHeaderComment = 19,
        kTagHeaderDate = 20,
        kTagHeaderRating = 21,
        kTagInformation = 29,
        kTagNumber = 30,
        kTagListBase = 31,
    };
    static constexpr int kRowPitch = 46;
    static constexpr int kSelectedChannelSlot = 0;
    static constexpr int kDateFormatSlot = 1;
    static constexpr int kTimeFormatSlot = 2;
    static constexpr int kCurrentUserSlot = 3;
    static constexpr const char* kSelectedChannelAddress = "/ConsoleSetup/Common:0/SelectedCH:0";
    static constexpr const char* kStoreConfirmationAddress = "/ConsoleSetup/Preference:0/Confirmation:0/Store:0";
    static constexpr const char* kRecallConfirmationAddress = "/ConsoleSetup/Preference:0/Confirmation:0/Recall:0";

    // A row found by its name: its position in pixels, its index, its
    // comment and the title marquee's progress of its cell.
    struct Located {
        int position = 0;
        int row = -1;
        QString comment;
        double progress = 0.0;
    };
    // What a bank remembers: the name of the row last selected and its
    // distance from the top.
    struct BankMemory {
        QString selectedKey;
        int scrollDelta = 0;
    };

    View_ServiceLibrary(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceLibrary() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t modelNo, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onClosed() override;
    HResult onNotify(QVariantMap& args) override;
    HResult focusFirstWidget() override;
    bool hasContextMenu() const { return true; }
    // A library bank changed by the model's operations: the shown bank,
    // while the screen shows, is read again (reloadList) once the events in
    // hand have run (once for all the changes of one turn).
    void onServiceBankChanged(ServiceBankKind kind, std::int32_t bank) override;

    // PATable::ICallBack
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool selected) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

    // The selected channel: "_SelectedChannel" of the arguments when it is
    // a number within the parameter's range (maximum excluded), else the
    // parameter's value.
    static ZorvanChInfo resolveSelectedChannel(ModelFramework::IModelData* parameter, const QVariantMap& args);
    // Which stored types a channel kind lists for a module; false when the
    // combination lists none.
    static bool typeFilterFor(std::int32_t kind, std::int32_t module, LibraryItemCacheList::TypeFilter* filter,
                              bool* secondInputBlock);
    // Whether the channel has the module (0 the whole channel: always, but
    // never for library group 4).
    static bool moduleExistsOn(const ZorvanChInfo& channel, std::int32_t module);

    // The channel-type key and channel number of the screen's channel (of
    // any channel).
    std::int32_t libraryChannel(std::uint32_t* number) const;
    static std::int32_t libraryChannelOf(const ZorvanChInfo& channel, std::uint32_t* number);
    // The category key of the channel's own category label.
    std::int32_t channelCategory();
    // The short channel text of the messages ("CH3", "AUX7/8", ...), of the
    // screen's channel or of any channel with the pairs link knows.
    QString targetChannelText();
    static QString targetChannelTextOf(const ZorvanChInfo& channel, ZorvanMMSLinkControl& link);
    // The filter bits of a channel recall from the check boxes.
    std::uint32_t channelFilterBits();

    HResult reloadList();
    HResult updateButtons();
    HResult updateMenu();
    HResult locate(const QString& key, Located* out);
    HResult selectByKey(const QString& key, double progress);
    HResult refreshList(int offset, bool hasKey, const QString& key, int distance, bool keepDistance,
                        double progress);
    HResult updateList(int offset, bool hasKey, const QString& key, int distance, bool keepDistance,
                       double progress);
    HResult setBankButtons(bool repaint);
    HResult updateCategoryButton();
    HResult setChannel(const ZorvanChInfo& channel);
    HResult setModule(const QVariantMap& args);
    HResult setupFilters();
    HResult saveCategory(std::int32_t group, std::int32_t category);
    std::int32_t rememberedCategory(std::int32_t group);

    // The commands (results as the slots that start them give).
    HResult recall(bool moduleRecall);
    HResult store();
    HResult storeAs();
    HResult edit();

    // What the screen shows and keeps, for its owner and tests.
    LibraryItemCacheList& model() { return m_list; }
    std::int32_t bank() const { return m_bank; }
    std::int32_t category() const { return m_category; }
    std::int32_t module() const { return m_module; }
    std::int32_t dataType() const { return m_dataType; }
    std::int32_t group() const { return m_group; }
    std::int32_t filterLayout() const { return m_filterLayout; }
    const QString& destinationText() const { return m_destinationText; }
    const ZorvanChInfo& channel() const { return m_channel; }
    const QMap<std::int32_t, BankMemory>& bankMemory() const { return m_bankMemory; }
    ZorvanTable* table() const { return m_table; }
    Widget_PopupMenu* categoryPopup() const { return m_categoryPopup; }
    UIWidgets::PAWidget* widgetByTag(std::uint32_t tag) const;

private Q_SLOTS:
    void changeSeleted();
    void paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releaseListHeaderButton(UIWidgets::PAButton* pButton);
    void releaseButton(UIWidgets::PAButton* pButton);
    void selectedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void toggledLock(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);
    void toggledRating(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);
    void menuCut();
    void menuPaste();
    void menuDelete();
    void menuCopy();
    void pressButtonCategory(UIWidgets::PAButton* pButton);
    void selectedCategory(int32_t selectedIndex);
    void releaseButtonBankA(UIWidgets::PAButton* pButton);
    void releaseButtonBankB(UIWidgets::PAButton* pButton);
    void delegatePanelButtonPress(UIWidgets::HUIButtonEvent& event, bool& isConsume);
    void startDragEvent(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);

private:
    void switchBank(std::int32_t bank);
    bool permitted(std::uint32_t item);
    bool canEditSelected();
    bool rowMatchesChannel(const LibraryItemCache& row) const;
    QList<std::int32_t> groupCategories() const;
    void refreshCompanions();
    UIWidgets::PAButton* buttonByTag(std::uint32_t tag) const;
    void setInformation(const QString& text);
    void buildTable(UIWidgets::PAWidget* base);
    void rebindLiveCells();
    // The distance from the top at which a row at position is kept: its
    // place when in view, else two rows lower than its place.
    int rowDistance(int position) const;

    LibraryItemCacheList m_list;
    std::int32_t m_bank = LibraryItemCacheList::BankA;
    QMap<std::int32_t, BankMemory> m_bankMemory;
    std::int32_t m_category = 0;
    std::int32_t m_module = 9;
    std::int32_t m_dataType = 0;
    QString m_destinationText = QStringLiteral("CH");
    std::int32_t m_group = 0;
    ZorvanChInfo m_channel;
    std::int32_t m_filterLayout = 7;
    bool m_resetScroll = false;
    ZorvanTable* m_table = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    QMap<std::uint32_t, UIWidgets::PAWidget*> m_byTag;
    QPointer<Widget_PopupMenu> m_categoryPopup;
    Widget_ChNamePlate* m_namePlate = nullptr;
    QList<UIWidgets::PAButton*> m_headerButtons;
    MMSFUNC::FieldCollectionForQZ m_fields;
    ZorvanMMSLinkControl m_linkControl;
    // A read of the bank after onServiceBankChanged is posted and not run.
    bool m_bankReadPosted = false;
};

}  // namespace ZORVAN
