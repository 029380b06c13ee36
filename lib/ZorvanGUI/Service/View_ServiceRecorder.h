#pragma once

#include "Service/RecorderDevice.h"
#include "Service/View_AbstractService.h"

#include "ZorvanWidgetDescriptor.h"

#include "gui_PAWidget.h"

#include <QString>
#include <QTimeLine>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;

namespace UIWidgets {
class HUIButtonEvent;
class PAButton;
class PALabel;
}

// The console's recorder screen: a title list of the recorder's folder (one
// Widget_RecorderListCell per row) and an input/output page above a
// transport bar. The editor registers no recorder screen; what exists are
// its widget table and the handlers below, which drive the recorder list
// model (RecorderItemCacheList) and are meant to be connected to its
// signals, to the cells', the buttons' and the delegates'. attachWidgets()
// finds the widgets of a built table by id.
//
// Storage figures are kilobytes in 64 bits: the free space is the capacity
// less the used space, never below 0.
//
// Handlers return at once (0x80000000 where they have a result) while the
// list, the table or the widget they need is missing. Qt main thread only.
namespace ZORVAN {

class RecorderItemCacheList;
class Widget_PopupMenu;
class Widget_Slider;
class ZorvanTable;

class View_ServiceRecorder : public View_AbstractService {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    View_ServiceRecorder(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceRecorder() override;

    static const ZorvanWidgetDescriptor* widgetTable();
    // The context menu: entry 1 makes a folder, entry 3 deletes a file.
    static const ZorvanContextMenuEntry* contextMenuTable();
    // Sets the widget members from the built table (by id); 0, or
    // 0x80000000 when one of them is missing.
    HResult attachWidgets();

    // --- Texts (pure) ----------------------------------------------------------
    // "WAV 44.1KHz", "MP3 320kbps" or "".
    static QString fileFormatText(std::int32_t kind, std::uint32_t value);
    // "hh:mm:ss".
    static QString playTimeText(std::uint32_t seconds);
    // The free-space text: size with its unit and the free per cent.
    static QString freeSpaceText(std::uint64_t capacity, std::uint64_t used);
    // Whole seconds of recording left at bytesPerSecond; 0 for a rate of 0.
    static std::uint32_t remainingSeconds(std::uint64_t capacity, std::uint64_t used, std::uint32_t bytesPerSecond);

    // --- Operations the slots use -----------------------------------------------
    void resetForDevice();
    void applyTransport(std::int32_t transport);
    void reloadTitleList(std::int32_t selectIndex, bool canceldAdjustArea);
    HResult scrollToRow(std::int32_t y, std::int32_t row);
    void sortByHeader(UIWidgets::PAButton* button);
    void followCurrentSong();
    void openEditor(const QVariantMap& arguments);
    void updateControllerAvailability();
    void updateDirUpButton();
    void updateEditTitleButton();
    void updateContextMenu();
    void updateListMessage();
    void updatePlayPauseButton();
    void updateRecButton();
    void showCurrentSongInfo();
    void showFileFormat(std::int32_t kind, std::uint32_t value);
    void showPlayTime(std::uint32_t seconds);
    void showRecordingInfo();
    void setRemainingTime(std::uint32_t bytesPerSecond);
    void updateVolumeInfo();
    // The title list's message: empty when the list is available.
    QString listMessage(bool* available) const;

    // --- What the handlers read --------------------------------------------------
    RecorderItemCacheList* recorderList = nullptr;
    ZorvanTable* titleTable = nullptr;
    UIWidgets::PAWidget* controllerBase = nullptr;
    UIWidgets::PAWidget* titleListBase = nullptr;
    UIWidgets::PAButton* playPauseButton = nullptr;
    UIWidgets::PAButton* recButton = nullptr;
    UIWidgets::PALabel* volumeNameLabel = nullptr;
    UIWidgets::PALabel* pathLabel = nullptr;
    UIWidgets::PALabel* freeSpaceLabel = nullptr;
    UIWidgets::PAButton* dirUpButton = nullptr;
    UIWidgets::PAButton* autoScrollButton = nullptr;
    UIWidgets::PAButton* editTitleButton = nullptr;
    UIWidgets::PALabel* fileFormatLabel = nullptr;
    UIWidgets::PALabel* timeLabel = nullptr;
    Widget_Slider* positionSlider = nullptr;
    Widget_PopupMenu* recSourcePopup = nullptr;
    QWidget* loadingIndicator = nullptr;
    int deviceTimer = 0;
    int transportTimer = 0;
    int loadingTimer = 0;
    QTimeLine recBlinkTimeLine;
    bool selectionFromScreen = false;
    bool panelLocked = false;

public Q_SLOTS:
    void recButtonBlink();
    void changeConnectDeviceEvent();
    void changeTransportEvent(RecPlay::TRANSPORT transport);
    void changeCurDirEvent();
    void updateDirEntryEvent(std::int32_t selectIndex, bool canceldAdjustArea);
    void blinkRecPrepareEvent(bool isBlinkStart);
    void transportProcEndEvent();
    void recFileGeneratedEvent();
    void changeSelectedFileEvent(std::int32_t index, bool& isSetSelected);
    HResult setPlayListMark(bool bMark, QString fileName, int index);
    HResult reqExeSort(int sortMode, bool reverse);
    void changeSelectedCellEvent();
    void releasedButtonDirUpEvent(UIWidgets::PAButton* pButton);
    void releasedButtonListHeaderEvent(UIWidgets::PAButton* pButton);
    void releasedButtonTransportEvent(UIWidgets::PAButton* pButton);
    void releasedButtonEditTitleEvent(UIWidgets::PAButton* pButton);
    void releasedButtonPlayModeEvent(UIWidgets::PAButton* pButton);
    void releasedButtonAutoChaseEvent(UIWidgets::PAButton* pButton);
    void releasedButtonPopupRecSourceEvent(UIWidgets::PAButton* pButton);
    void toggledMarkingEvent(UIWidgets::hsize32_t index);
    void releasedPlayingMarkEvent(UIWidgets::hsize32_t index);
    void selectFileEvent(UIWidgets::hsize32_t index);
    void selectedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void releasedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void selectPopupMenu(int32_t selectIndex);
    void paintEventAssign(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventAssignIPodICON(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventAssignPB(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventInoutPlayback(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintRecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void panelButtonEvent(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event, bool& returnConsumed);
    void mouseEventTitleList(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void menuDeleteFile();
    void menuMakeDir();
    void paintVolumeName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintPathName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    std::int32_t kind() const;
    bool statusReady() const;
    bool listReady() const;
    std::int32_t countLevel() const;
    std::int32_t selectedRow() const;
    bool autoScrollOn() const;
    void autoScrollOff();
    void repaintAll();
    void refreshRecorderViews();
    void selectRowFromScreen(std::int32_t row);
    void startOwnTimer(int* id, int ms);
    void stopOwnTimer(int* id);
};

}  // namespace ZORVAN
