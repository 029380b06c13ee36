#pragma once

#include "Views/view_EditorAbstractPopup.h"
#include "Views/widget_EditorPopupConnectCell.h"

#include "gui_PATable.h"

#include <QList>
#include <QPointer>
#include <QSize>

#include <memory>
#include <vector>

class QFocusEvent;
class QRegExpValidator;
class QTimerEvent;

namespace UIWidgets {
class PABase;
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_EditorProgressIndicator;
class Widget_Label;
class Widget_LineEdit;
class Widget_LineEditIPAddress;
class Widget_ScrollBar;
struct ZorvanHSDPDeviceInfo;

// The modal dialog that links the editor to a console: the network
// interface in use, the consoles found on the network (refreshed every
// 500 ms; only consoles of the edited model can be chosen) or, after Direct
// IP, an address entry; the administrator password; the direction of the
// first synchronisation; Connect and Cancel. Connect sends "Connect" to
// "Sync" with the password only as its digest; the pop-up then waits with
// its controls off until the editor state reports success (it closes) or
// failure (a message). Qt main thread only.
class View_EditorPopupConnect : public View_EditorAbstractPopup, public UIWidgets::PATable::ICallBack {
    Q_OBJECT
public:
    static constexpr int kRowWidth = 416;
    static constexpr int kRowHeight = 39;
    static constexpr int kRefreshMs = 500;
    static constexpr int kConnectDelayMs = 1000;
    static constexpr const char* kDirectionAddress = "/StaticSetup/Editor:0/Synchronize:0/Direction:0";
    static constexpr const char* kAdapterAddress = "/StaticSetup/Editor:0/Synchronize:0/EthernetAdapter:0";
    static constexpr const char* kLastMacAddress = "/StaticSetup/Editor:0/Synchronize:0/LastDeviceMAC:0";

    View_EditorPopupConnect(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorPopupConnect() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onOpened() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // The console list: rebuilt from the discovery listener's records.
    HResult rebuildConsoleList();
    // The same from given records (the listener's answer). The row selected
    // before stays selected (found by MAC, name and address); without one,
    // the console last connected to is selected when its MAC and name match
    // a row, or its MAC alone names exactly one row; a MAC that several rows
    // announce selects nothing; with no last console, the first row of the
    // edited model is selected.
    HResult rebuildConsoleList(const std::vector<ZorvanHSDPDeviceInfo>& found);
    // One entry as the list shows it: sameModel compares the console's whole
    // model text with the edited model's name (an empty text matches none).
    static EditorConsoleEntry makeEntry(const ZorvanHSDPDeviceInfo& device, const QString& editedModel);

    const QList<EditorConsoleEntry>& entries() const { return m_entries; }
    UIWidgets::PATable* consoleList() const { return m_list; }
    UIWidgets::PAButton* connectButton() const { return m_connect; }
    UIWidgets::PAButton* directIPButton() const { return m_directIPButton; }
    Widget_LineEdit* passwordEntry() const { return m_password; }
    Widget_LineEditIPAddress* ipEntry() const { return m_ipEntry; }
    Widget_EditorProgressIndicator* progressIndicator() const { return m_progress; }
    UIWidgets::PABase* popupBase() const { return m_base; }
    bool isConnecting() const { return m_connecting; }
    bool isDirectIP() const { return m_directIP; }
    bool isRefreshing() const { return m_refreshTimer != 0; }
    // Why no console can be found on the interface in use, shown in the
    // empty list ("" while the discovery runs).
    const QString& discoveryNote() const { return m_discoveryNote; }
    QString interfaceNameText() const;

    // PATable::ICallBack
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool selected) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

    // Test seam: the warning boxes (title, text); the default shows
    // QMessageBox::warning without parent.
    using WarningBox = void (*)(const QString& title, const QString& text);
    static void setWarningBox(WarningBox box);

Q_SIGNALS:
    // A wait for the console ended without a link: a refusal, a lost
    // attempt or no answer within the link's time-out.
    void connectFailed();

public Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* button);
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintBaseList(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void cellPressed(uint32_t row);
    void changeSelectedEvent();
    void paintMixerIcon(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releasedDirectIPButton(UIWidgets::PAButton* button);
    void textIPAddressChanged(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateConnectButton();
    void applyInputMode();
    void setConnecting(bool on);
    void showError(int reason);
    // Ends a wait that failed with cause (a name of
    // ZorvanClientSyncThread::connectFailureName, or empty): the one message
    // of the attempt names the address and the cause (the interface with
    // it, where the cause is the interface's). Nothing when the attempt's
    // failure was told already.
    void tellFailure(const QString& cause);
    // The message for a failed attempt on m_connectAddress.
    QString failureText(const QString& cause) const;
    void closePopup();
    void placeBase();
    void stopRefreshTimer();
    void connectToSelected();
    // No answer within the link's time-out: the attempt is dropped.
    void endUnansweredConnect();

    UIWidgets::PABase* m_base = nullptr;
    UIWidgets::PAButton* m_connect = nullptr;
    UIWidgets::PAButton* m_consoleToPC = nullptr;
    UIWidgets::PAButton* m_pcToConsole = nullptr;
    UIWidgets::PATable* m_list = nullptr;
    UIWidgets::PABase* m_listArea = nullptr;
    Widget_LineEdit* m_password = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    Widget_Label* m_interfaceLabel = nullptr;
    QList<EditorConsoleEntry> m_entries;
    QSize m_windowSize{1280, 700};
    Widget_EditorProgressIndicator* m_progress = nullptr;
    bool m_connecting = false;
    int m_refreshTimer = 0;
    int m_connectDelayTimer = 0;
    int m_answerTimer = 0;
    // The attempt's failure was told: the state 0 or the reason that
    // follows is not a second failure.
    bool m_failureTold = false;
    // The address the attempt went to.
    QString m_connectAddress;
    QPointer<QWidget> m_connectFocus;
    QPointer<QWidget> m_guiFocus;
    UIWidgets::PAButton* m_directIPButton = nullptr;
    Widget_LineEditIPAddress* m_ipEntry = nullptr;
    bool m_directIP = false;
    QString m_discoveryNote;
    QRegExpValidator* m_passwordValidator = nullptr;
};

}  // namespace ZORVAN
