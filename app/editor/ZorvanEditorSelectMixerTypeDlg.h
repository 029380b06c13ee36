#pragma once

#include "hlib_result.h"

#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

class QButtonGroup;

namespace ZORVAN {

// A plain picture.
class Widget_EditorBase : public QWidget {
    Q_OBJECT
public:
    explicit Widget_EditorBase(QWidget* parent = nullptr);
    HResult setImage(const char* path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
};

// A push button drawn from a normal and a pressed picture.
class Widget_EditorPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit Widget_EditorPushButton(QWidget* parent = nullptr);
    HResult setButtonImages(const char* normal, const char* pressed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
};

// A radio button drawn as a radio picture and a label picture beside it;
// the whole widget is its hit area.
class Widget_EditorRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit Widget_EditorRadioButton(QWidget* parent = nullptr);
    HResult setButtonImages(const char* radioOn, const char* radioOff);
    HResult setLabelImages(const char* labelOn, const char* labelOff);

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_radioOn;
    QPixmap m_radioOff;
    QPixmap m_labelOn;
    QPixmap m_labelOff;
};

// The console model start dialog: one radio button per model (QZ2, QZ4,
// QZ6, QZ-RACK, registered under the product information's model ids) and
// a start button that sets the chosen model and accepts. The model last
// used (editor settings) is preselected; none remembered counts as QZ6.
class ZorvanEditorSelectMixerTypeDlg : public QDialog {
    Q_OBJECT
public:
    explicit ZorvanEditorSelectMixerTypeDlg(QWidget* parent = nullptr);
    // Without a settings object the remembered model is given directly.
    ZorvanEditorSelectMixerTypeDlg(std::int32_t lastModel, QWidget* parent);

    QButtonGroup* buttonGroup() const { return m_group; }
    Widget_EditorPushButton* startButton() const { return m_start; }
    QAbstractButton* modelButton(std::int32_t modelId) const;

public Q_SLOTS:
    void startButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build(std::int32_t lastModel);

    QButtonGroup* m_group = nullptr;
    Widget_EditorPushButton* m_start = nullptr;
};

}  // namespace ZORVAN
