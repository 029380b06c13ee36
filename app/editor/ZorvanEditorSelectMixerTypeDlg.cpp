/*
 * Draws the model start dialog from pictures and turns the user's choice into the program's model.
 * The dialog builds one radio button per table row, with the model id as its id in the button
 * group, so the checked id can go straight to the product information when Start is clicked. The
 * small widgets load their pictures once and choose among them at each paint according to the
 * button's state.
 */
#include "ZorvanEditorSelectMixerTypeDlg.h"

#include "ZorvanEditorSetting.h"

#include "ZorvanProductInfo.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QStyleOptionButton>

namespace ZORVAN {

namespace {

struct ZsmModelRow {
    std::int32_t modelId;
    const char* labelOn;
    const char* labelOff;
};

// The row order is the order on screen from top to bottom and does not follow the ids: 3, 2, 1, 4.
const ZsmModelRow kZsmModels[] = {
    {3, ":/Editor/SelectMixer/select_mixer_QZ2_on", ":/Editor/SelectMixer/select_mixer_QZ2_off"},
    {2, ":/Editor/SelectMixer/select_mixer_QZ4_on", ":/Editor/SelectMixer/select_mixer_QZ4_off"},
    {1, ":/Editor/SelectMixer/select_mixer_QZ6_on", ":/Editor/SelectMixer/select_mixer_QZ6_off"},
    {4, ":/Editor/SelectMixer/select_mixer_QZRack_on", ":/Editor/SelectMixer/select_mixer_QZRack_off"},
};

// A null path leaves the target as it was. A failed load leaves a null pixmap, which is why the
// paint methods test isNull() instead of a result here.
void zsmLoad(QPixmap& target, const char* path)
{
    if (path != nullptr) {
        (void)target.load(QString::fromLatin1(path));
    }
}

}  // namespace

Widget_EditorBase::Widget_EditorBase(QWidget* parent) : QWidget(parent) {}

HResult Widget_EditorBase::setImage(const char* path)
{
    zsmLoad(m_image, path);
    return 0;
}

void Widget_EditorBase::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_image);
}

Widget_EditorPushButton::Widget_EditorPushButton(QWidget* parent) : QPushButton(parent) {}

HResult Widget_EditorPushButton::setButtonImages(const char* normal, const char* pressed)
{
    zsmLoad(m_normal, normal);
    zsmLoad(m_pressed, pressed);
    return 0;
}

void Widget_EditorPushButton::paintEvent(QPaintEvent* event)
{
    // Without a pressed picture a held button keeps its normal one; without a normal picture the
    // style draws the button, text included.
    if (isDown() && !m_pressed.isNull()) {
        QPainter p(this);
        p.drawPixmap(0, 0, m_pressed);
        return;
    }
    if (m_normal.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_normal);
}

Widget_EditorRadioButton::Widget_EditorRadioButton(QWidget* parent) : QRadioButton(QString(), parent) {}

HResult Widget_EditorRadioButton::setButtonImages(const char* radioOn, const char* radioOff)
{
    zsmLoad(m_radioOn, radioOn);
    zsmLoad(m_radioOff, radioOff);
    return 0;
}

HResult Widget_EditorRadioButton::setLabelImages(const char* labelOn, const char* labelOff)
{
    zsmLoad(m_labelOn, labelOn);
    zsmLoad(m_labelOff, labelOff);
    return 0;
}

// The base class takes clicks only on the area the style gives the indicator and text. This button
// has no text and paints its own pictures, so its whole rectangle must count.
bool Widget_EditorRadioButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void Widget_EditorRadioButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& radio = isChecked() ? m_radioOn : m_radioOff;
    const QPixmap& label = isChecked() ? m_labelOn : m_labelOff;
    // The label starts 10 pixels in when there is no radio picture, otherwise 10 pixels after it:
    // a 20 pixel wide picture puts it at 30. Both are centred vertically.
    int x = 10;
    if (!radio.isNull()) {
        p.drawPixmap(0, (height() - radio.height()) / 2, radio);
        x = radio.width() + 10;
    }
    if (!label.isNull()) {
        p.drawPixmap(x, (height() - label.height()) / 2, label);
    }
}

ZorvanEditorSelectMixerTypeDlg::ZorvanEditorSelectMixerTypeDlg(QWidget* parent) : QDialog(parent)
{
    // Reading the settings here creates them at the default path if none are open yet, so settings
    // kept elsewhere must be opened before this constructor runs.
    build(ZorvanEditorSetting::instance().modelCode);
}

ZorvanEditorSelectMixerTypeDlg::ZorvanEditorSelectMixerTypeDlg(std::int32_t lastModel, QWidget* parent)
    : QDialog(parent)
{
    build(lastModel);
}

void ZorvanEditorSelectMixerTypeDlg::build(std::int32_t lastModel)
{
    setModal(true);
    setWindowTitle(QApplication::applicationName());
    setFixedSize(350, 300);
    setSizeGripEnabled(false);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* title = new Widget_EditorBase(this);
    title->setGeometry(23, 18, 304, 25);
    (void)title->setImage(":/Editor/SelectMixer/select_mixer_title");

    // Only 0 is replaced by 1. Any other id missing from the table, such as 7, leaves every button
    // unchecked.
    const std::int32_t last = lastModel == 0 ? 1 : lastModel;
    // A button group is exclusive by default, so checking one model unchecks the others.
    m_group = new QButtonGroup(this);
    int y = 60;
    for (const ZsmModelRow& row : kZsmModels) {
        auto* button = new Widget_EditorRadioButton(this);
        button->setGeometry(125, y, 140, 29);
        m_group->addButton(button, row.modelId);
        (void)button->setButtonImages(":/Editor/Common/bt_radio_on", ":/Editor/Common/bt_radio_off");
        (void)button->setLabelImages(row.labelOn, row.labelOff);
        button->setObjectName(QStringLiteral("model_%1").arg(row.modelId));
        if (row.modelId == last) {
            button->setChecked(true);
        }
        // The rows land at 60, 100, 140 and 180; the last ends at 209, clear of the start button
        // at 248. A further row would need a new layout.
        y += 40;
    }

    m_start = new Widget_EditorPushButton(this);
    m_start->setGeometry(127, 248, 96, 36);
    // The button does not promise to fill its whole area, so Qt paints the dialog's background
    // beneath it and transparent parts of the picture show that.
    m_start->setAttribute(Qt::WA_OpaquePaintEvent, false);
    (void)m_start->setButtonImages(":/Editor/SelectMixer/select_mixer_btn_start",
                                   ":/Editor/SelectMixer/select_mixer_btn_start_handled");
    // The picture carries the word; the text names the button for keyboard
    // and accessibility users, and shows where the picture is missing.
    m_start->setText(QStringLiteral("Start"));
    m_start->setObjectName(QStringLiteral("start"));
    (void)connect(m_start, &QPushButton::clicked, this, &ZorvanEditorSelectMixerTypeDlg::startButtonClicked);
}

QAbstractButton* ZorvanEditorSelectMixerTypeDlg::modelButton(std::int32_t modelId) const
{
    // Gives null for an id that no row registered.
    return m_group->button(modelId);
}

void ZorvanEditorSelectMixerTypeDlg::startButtonClicked()
{
    // With nothing checked this is -1: setModel is skipped, the model stays as it was, and the
    // dialog is still accepted.
    const int id = m_group->checkedId();
    // No model chosen (-1) is refused by the product information.
    if (id >= 1) {
        (void)ZorvanProductInfo::getInstance().setModel(static_cast<std::uint32_t>(id), false);
    }
    accept();
}

void ZorvanEditorSelectMixerTypeDlg::paintEvent(QPaintEvent*)
{
    // The background goes in first, as Qt paints child widgets after their parent and so on top of
    // it.
    QPainter p(this);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/Editor/SelectMixer/select_mixer_bg"));
}

}  // namespace ZORVAN
