#pragma once

#include "InputList/PeelParameterAccessor.h"
#include "InputList/PeelParameterFacade.h"

#include "ZorvanChInfo.h"

#include "hlib_result.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

namespace ZORVAN {

class ZorvanMMSLinkControl;

// The base of the input list's three table models (input channels, outputs,
// DCA groups). A row is one channel; a column shows one parameter of it or
// one choice of a parameter (one column per colour, input source, DCA group
// and OMNI OUT port, each checkable like a radio button or a check box).
//
// The model keeps no parameter value: every request reads the memory through
// the accessors of the input-list parameter facade and every edit writes it.
// Changes (also the model's own) come back through the facade's change
// report, on which the subclass emits dataChanged for the cells they touch.
// When the facade stops (the memory goes), the model drops every accessor:
// cells read empty and writes are refused. When it starts again, the model
// builds its rows and registers again; all cells are announced changed.
//
// Checkable cells give their state under Qt::UserRole as 2 (checked) or 0
// (unchecked), and no value when they cannot be changed; a written value of
// 2 checks, any other unchecks. Changes that need the user's consent are
// announced through dataWillBeChanged first.
//
// Result codes: 0 success, 0x80000000 refused (a row outside the table, a
// parameter the row lacks, a value outside its table) or the memory write's
// failure (0x8000000e when the user level forbids it). Qt main thread only.
class ZorvanEditorInputListModel : public QAbstractTableModel,
                                   public PEEL::IParameterObserver,
                                   public PEEL::IFacadeStateListener {
    Q_OBJECT
public:
    // Column kinds, by which models, views, labels and actions select.
    enum ColumnKind : int {
        kKindNone = 0,
        kKindCh = 1,
        kKindIcon = 2,
        kKindName = 3,
        kKindColor = 4,
        kKindInputSelect = 5,
        kKindPhantom = 6,
        kKindHpf = 7,
        kKindDca = 8,
        kKindOmniOut = 9,
        kKindSlot = 10,
    };
    static constexpr int kColorCount = 9;  // eight colours and OFF (the empty text)
    static constexpr int kColorOff = 8;
    static constexpr int kSourceCount = 3;  // INPUT, USB, SLOT
    static constexpr int kDcaCount = 8;
    static constexpr int kOmniOutCount = 16;
    static constexpr int kChecked = 2;
    static constexpr int kUnchecked = 0;
    // Longest stored name in bytes of UTF-8.
    static constexpr int kNameBytes = 8;

    // One table row: the row's channel and the accessors of its parameters.
    // Accessors a channel lacks stay empty; dcaAssign holds the eight DCA
    // groups in order, or nothing.
    struct ChannelRow {
        PEEL::ParameterAccessor name;
        PEEL::ParameterAccessor icon;
        PEEL::ParameterAccessor color;
        PEEL::ParameterAccessor patch;
        PEEL::ParameterAccessor builtInPhantom;
        PEEL::ParameterAccessor slotPhantom;
        PEEL::ParameterAccessor hpf;
        ZorvanChInfo channel{-1, -1};
        QVector<PEEL::ParameterAccessor> dcaAssign;

        // True when the changed accessor is this row's accessor of its value
        // id (2, 3, 5, 6, 7, 8, 13; any DCA assignment for 11).
        [[nodiscard]] bool matches(const PEEL::ParameterAccessor& changed) const;
    };

    // The cells of one channel class. Each data operation takes (model,
    // role, row, argument) and answers the role's value or an invalid
    // variant; the argument is the column's position within its kind.
    class CellData {
    public:
        virtual ~CellData() = default;
        virtual QVariant chData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant nameData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant iconData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant colorData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant inputSelectData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant phantomData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant hpfData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant dcaData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant omniOutData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual QVariant slotOutData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const;
        virtual Qt::ItemFlags cellFlags(const ZorvanEditorInputListModel& m, const QModelIndex& index) const;
    };
    // Input channels of both blocks.
    class InputCellData : public CellData {
    public:
        QVariant inputSelectData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant phantomData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant hpfData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
    };
    class StInCellData : public CellData {
    public:
        QVariant inputSelectData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant phantomData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant hpfData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
    };
    class FxCellData : public CellData {
    public:
        QVariant inputSelectData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant phantomData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant hpfData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
    };
    class AuxCellData : public CellData {};
    class StereoCellData : public CellData {};
    class MatrixCellData : public CellData {};
    class MonoCellData : public CellData {};
    class MonitorCellData : public CellData {
    public:
        QVariant nameData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant iconData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant colorData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        QVariant slotOutData(const ZorvanEditorInputListModel& m, int role, int row, int arg) const override;
        Qt::ItemFlags cellFlags(const ZorvanEditorInputListModel& m, const QModelIndex& index) const override;
    };
    class DCACellData : public CellData {};
    // The horizontal header: the data operations take the section instead of
    // the row.
    class HeaderData : public CellData {
    public:
        QVariant chData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant nameData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant iconData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant colorData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant inputSelectData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant phantomData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant hpfData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant dcaData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant omniOutData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
        QVariant slotOutData(const ZorvanEditorInputListModel& m, int role, int section, int arg) const override;
    };

    explicit ZorvanEditorInputListModel(QObject* parent = nullptr);
    // Unregisters from the facade.
    ~ZorvanEditorInputListModel() override;
    ZorvanEditorInputListModel(const ZorvanEditorInputListModel&) = delete;
    ZorvanEditorInputListModel& operator=(const ZorvanEditorInputListModel&) = delete;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Resets the cell's parameters to their defaults (icon, name, colour,
    // patch, both phantom powers, HPF, the eight DCA assignments); other
    // kinds write nothing and answer 0.
    virtual HResult resetCellToDefault(const QModelIndex& index);
    // Copies name, icon, colour, patch, phantom powers, HPF and the DCA
    // assignments of one row to another. Not used by the input list's views.
    virtual HResult copyChannelSettings(const QModelIndex& destination, const QModelIndex& source);

    // Clipboard row text: one line per channel,
    // "icon:I,/name:N,/color:C,/patch:P,/48V:V,/hpf:H,/dca:D1,...,D8" (the
    // DCA values only for rows with DCA assignments). copyRowText replaces out
    // by the row's line (0x80000000 for a row outside the table). The pastes
    // apply the line's entries in order through the setters and announce the
    // whole row changed; they answer 0 for a row of the table (entries that
    // are refused are skipped). A line is split only at a ",/" followed by
    // one of the seven keys and ":", an entry at its first ":"; a colour or
    // icon outside its table and a number entry that is no number are skipped.
    virtual HResult copyRowText(int row, QByteArray& out) const;
    // Every entry.
    virtual HResult pasteRowText(int row, const QString& line);
    // Only "48V": the second row of a fixed stereo pair.
    virtual HResult pasteStereoPartnerRowText(int row, const QString& line);
    // Only "name" and "48V": the second row of a linked pair of channels.
    virtual HResult pasteLinkedPartnerRowText(int row, const QString& line);
    // Copied rows pasted down from firstRow: line i goes to row firstRow + i
    // while that row exists. From the second line on, the second row of a
    // linked pair (an input channel, mix or matrix paired with the channel
    // above it) takes only name and phantom power, and the second row of a
    // fixed stereo pair (stereo input, effect return, stereo mix or stereo of
    // odd index) only phantom power. 0x80000000 for a row outside the table.
    HResult pasteRowLines(int firstRow, const QStringList& lines, ZorvanMMSLinkControl& links);

    // The subclass's table: its observers, rows, column kinds and cells.
    virtual HResult registerObservers() = 0;
    virtual HResult buildRows() = 0;
    // kKindNone for a column outside the table.
    virtual int columnKind(int column) const = 0;
    // The cell operation of the column's kind, from the given cell class.
    virtual QVariant cellData(const QModelIndex& index, int role, const CellData& cells) const = 0;

    // The row's channel; an invalid identity (kind -1, index -1) for an
    // invalid index.
    [[nodiscard]] const ZorvanChInfo& channelOf(const QModelIndex& index) const;
    // The row record (for views and tests); null outside the table.
    [[nodiscard]] const ChannelRow* rowAt(int row) const;
    // Announces the cells of the range changed (empty role list).
    void notifyCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    // The port the index's channel would use on source 0 INPUT, 1 USB or
    // 2 SLOT, as the port's text ("12", "STI1", "iPad"); empty when it has
    // none there.
    [[nodiscard]] QString portText(int source, const QModelIndex& index) const;

    // Cell size by column kind; fonts of the cells, the check marks and the
    // title labels over the header.
    [[nodiscard]] static QSize sizeHintForKind(int kind);
    [[nodiscard]] static QFont cellFont(int kind);
    [[nodiscard]] static QFont checkMarkFont();
    [[nodiscard]] static QFont titleFont(int kind);
    // Colour k (0-8) of the Color columns: its stored name ("Purple" ...
    // "Green", the empty text for OFF) and its screen colour. Empty text and
    // an invalid colour for another k.
    [[nodiscard]] static QString colorName(int k);
    [[nodiscard]] static QColor colorValue(int k);
    // The Color column of a stored colour name, or -1.
    [[nodiscard]] static int colorIndexOf(const QString& name);
    // The stored icon value of an icon text: channelIconStoredName
    // (resources/ZorvanIcons.h), and the empty text (no icon, the memory's
    // default) for an empty one; a null text for any other text.
    [[nodiscard]] static QString storedIconName(const QString& text);

    // Setters of one row; none emits a signal (the change comes back through
    // the facade). setName refuses a text with a character outside ISO
    // 8859-1 or a control character and stores at most 8 bytes of UTF-8, cut
    // on a character boundary. setIcon and setColor refuse texts outside
    // their tables. setColorIndex: refused when the current colour is
    // unchecked (value 0). setPatch: refused for value 0 (unchecking never
    // chooses a source) and when the channel has no port on that source.
    // setPhantom: 0 without a write while head-amp control is off and the
    // channel is patched to SLOT. setOmniPatch: value 2 patches the port to
    // the row's channel; another value clears it, only when the row is the
    // port's source.
    HResult setName(int row, const QVariant& value);
    HResult setIcon(int row, const QVariant& value);
    HResult setColor(int row, const QString& text);
    HResult setColorIndex(int row, int k, const QVariant& value);
    HResult setPatch(int row, int source, const QVariant& value);
    HResult setPhantom(int row, const QVariant& value);
    HResult setHpf(int row, const QVariant& value);
    HResult setDcaAssign(int row, int d, const QVariant& value);
    HResult setOmniPatch(int row, int port, const QVariant& value);

    // The OMNI OUT port's source is this row's channel.
    [[nodiscard]] bool isOmniOutSource(int row, int port) const;

Q_SIGNALS:
    // Before a change that needs the user's consent, with checked true; a
    // receiver that refuses sets it false and the change is given up. With
    // no receiver the change goes ahead. Connect directly.
    void dataWillBeChanged(bool& checked, const QString& message);

protected:
    // PEEL::IFacadeStateListener
    void onFacadeStopping() override;
    void onFacadeStarted() override;

    // The accessor of the facade's key with the element indices set; empty
    // when the key is not bound or an index lies outside its level.
    static PEEL::ParameterAccessor accessorAt(std::int32_t keyId, std::int32_t valueId, std::int32_t first,
                                              std::int32_t second = -1);
    // Registers the model's observer for the keys while the facade is
    // started: 0, or 0x80000000 (nothing registered) while it is stopped.
    HResult registerKeys(std::initializer_list<std::pair<std::int32_t, std::int32_t>> keys);
    // Asks through dataWillBeChanged; true when the change may go ahead.
    bool askConsent(const QString& message);
    // The cell operation of a kind with its argument (rowOrSection is the
    // section for the header's cell class).
    QVariant cellOperation(const CellData& cells, int kind, int role, int rowOrSection, int argument) const;
    const CellData& headerCells() const { return *m_headerData; }
    // Every cell of the table changed.
    void notifyAllCellsChanged();

    QVector<ChannelRow> m_rows;
    QVector<PEEL::ParameterAccessor> m_omniOut;

private:
    // The fonts of the cells and the header, made once per model so that
    // every cell of a kind hands the views the same font.
    enum CachedFont : int { kFontDefault10 = 0, kFontDefault12, kFontMark, kFontConsole12, kCachedFontCount };
    const QFont& cachedFont(CachedFont which) const;

    const CellData& cellsOf(const ZorvanChInfo& channel) const;
    [[nodiscard]] bool validRow(int row) const { return row >= 0 && row < m_rows.size(); }
    [[nodiscard]] QString nameText(int row) const;
    [[nodiscard]] QString iconText(int row) const;
    [[nodiscard]] QString colorText(int row) const;
    [[nodiscard]] std::int32_t patchValue(int row) const;
    [[nodiscard]] bool phantomOn(int row) const;
    [[nodiscard]] std::int32_t phantomValue(int row) const;
    [[nodiscard]] bool dcaOn(int row, int d) const;
    [[nodiscard]] bool headAmpControlOff() const;
    [[nodiscard]] bool slotHeadAmpEnabled(int row) const;
    [[nodiscard]] QString chText(int row) const;
    // Applies the entries of a row line whose keys pass the filter.
    HResult applyRowText(int row, const QString& line, bool (*accept)(const QString& key));

    std::unique_ptr<CellData> m_cellData;
    std::unique_ptr<InputCellData> m_inputCellData;
    std::unique_ptr<StInCellData> m_stInCellData;
    std::unique_ptr<FxCellData> m_fxCellData;
    std::unique_ptr<AuxCellData> m_auxCellData;
    std::unique_ptr<StereoCellData> m_stereoCellData;
    std::unique_ptr<MatrixCellData> m_matrixCellData;
    std::unique_ptr<MonoCellData> m_monoCellData;
    std::unique_ptr<MonitorCellData> m_monitorCellData;
    std::unique_ptr<DCACellData> m_dcaCellData;
    std::unique_ptr<HeaderData> m_headerData;
    // Head-amp control on (0, 68) and slot head-amp enable (0, 69): taken on
    // first use, dropped when the facade stops.
    mutable PEEL::ParameterAccessor m_headAmpControl;
    mutable PEEL::ParameterAccessor m_slotHeadAmpEnable;
    mutable bool m_headAmpTaken = false;
    mutable std::array<QFont, kCachedFontCount> m_fonts;
    mutable std::array<bool, kCachedFontCount> m_fontMade{};
};

}  // namespace ZORVAN
