#pragma once

#include "InputList/PeelParameterAccessor.h"

#include "ZorvanChInfo.h"

#include "hlib_result.h"

#include <QFont>
#include <QHeaderView>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace ZORVAN {

// The stereo-link picture on the lower boundary of a row of the CH column:
// shown for a fixed pair (mode 0) and a linked pair (mode 1), empty for a
// linkable pair that is not linked (2) and mode 3. Its table view watches
// the relation parameters for all of its icons (one facade registration per
// view, not one per icon) and sets every icon once per pass; an icon told a
// change directly as an observer tells linkStatusChanged. Qt main thread
// only.
class ZorvanEditorInputListStLinkIcon : public QPushButton, public PEEL::IParameterObserver {
    Q_OBJECT
public:
    static constexpr int kWidth = 9;
    static constexpr int kHeight = 31;

    explicit ZorvanEditorInputListStLinkIcon(QWidget* parent = nullptr);
    ~ZorvanEditorInputListStLinkIcon() override;
    ZorvanEditorInputListStLinkIcon(const ZorvanEditorInputListStLinkIcon&) = delete;
    ZorvanEditorInputListStLinkIcon& operator=(const ZorvanEditorInputListStLinkIcon&) = delete;

    // Both valid and second the channel directly after first; else
    // 0x80000000 and no change.
    HResult setChannels(const ZorvanChInfo& first, const ZorvanChInfo& second);
    // 0-3; else 0x80000000.
    HResult setMode(std::int32_t mode);
    // Not negative; else 0x80000000.
    HResult setRow(std::int32_t row);

    [[nodiscard]] std::int32_t row() const { return m_row; }
    [[nodiscard]] std::int32_t mode() const { return m_mode; }
    [[nodiscard]] const ZorvanChInfo& firstChannel() const { return m_first; }
    [[nodiscard]] const ZorvanChInfo& secondChannel() const { return m_second; }
    // Mode 0 or 1: the picture shows.
    [[nodiscard]] bool showsLink() const { return m_mode == 0 || m_mode == 1; }
    // One pass of the table over this icon: a linkable pair (mode 1 or 2)
    // takes linked's state (repainted only when it changes); reveal shows
    // the icon and raises it over the table's cells.
    void refreshLink(bool linked, bool reveal);
    // How many passes have set this icon.
    [[nodiscard]] std::uint32_t refreshCount() const { return m_refreshCount; }

    // PEEL::IParameterObserver
    void onParameterChanged(PEEL::ParameterAccessor accessor) override;

Q_SIGNALS:
    void linkStatusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t m_row = 0;
    std::int32_t m_mode = 2;
    std::uint32_t m_refreshCount = 0;
    ZorvanChInfo m_first{-1, -1};
    ZorvanChInfo m_second{-1, -1};
};

// The horizontal header of the input-list tables: each section filled with
// the model's header background, outlined in black, with the header text.
class ZorvanEditorInputListTableHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListTableHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// A title box over the header naming a column or a group of columns; a
// press selects them (columnsIsSelected(true)).
class ZorvanEditorInputListTableLabel : public QWidget {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListTableLabel(QWidget* parent = nullptr);

    void setText(const QString& text) { m_text = text; }
    [[nodiscard]] const QString& text() const { return m_text; }
    void setBoxHeight(int height)
    {
        m_boxHeight = height;
        m_fittedFont.reset();
    }
    [[nodiscard]] int boxHeight() const { return m_boxHeight; }
    void setLabelFont(const QFont& font)
    {
        m_font = font;
        m_fittedFont.reset();
    }
    [[nodiscard]] const QFont& labelFont() const { return m_font; }

Q_SIGNALS:
    void columnsIsSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
    // The font the title is drawn in: the label's font, stepped down until
    // the letters stand within the box. Worked out at the first paint after
    // the font or the box changes.
    [[nodiscard]] const QFont& fittedFont();

    int m_boxHeight = 0;
    QFont m_font;
    std::optional<QFont> m_fittedFont;
};

}  // namespace ZORVAN
