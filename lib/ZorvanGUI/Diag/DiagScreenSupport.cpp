/*
 * Gives the diagnostic screens their common helpers for the GUI system, touch drawing and model
 * parameters. Layer closing works on the interface that the caller passes in, normally found by
 * the lookup by object name. Touch drawing paints into the caller's pixmap and only asks the
 * target widget to repaint, so the widget has to show that pixmap itself. Parameter reads and
 * writes resolve an address through the widget's model first, and release the resolved data before
 * they return.
 */
#include "DiagScreenSupport.h"

#include "gui_GUISystem.h"
#include "gui_PAWidget.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTouchEvent>
#include <QWidget>

namespace ZORVAN {

UIWidgets::IGUISystem* diagGuiSystem()
{
    // The search is by object name among QObjects, and dynamic_cast then crosses to the interface.
    // A cast of null gives null, so no application, no such object and an object of another type
    // end in the same answer.
    QCoreApplication* app = QCoreApplication::instance();
    QObject* found = app != nullptr ? app->findChild<QObject*>(QStringLiteral("GUISystem")) : nullptr;
    return dynamic_cast<UIWidgets::IGUISystem*>(found);
}

HResult diagCloseLayer(UIWidgets::IGUISystem* gui, const char* layer)
{
    if (gui == nullptr || layer == nullptr) {
        return 0x80000000u;
    }
    (void)gui->closeView(QLatin1String(layer), QString(), true);
    // The result of closeView is dropped, so 0 says that the request was made, not that a view was
    // closed.
    return 0;
}

QColor diagTouchColour(int id)
{
    switch (id) {
    case 1:
        return QColor(Qt::green);
    case 2:
        return QColor(Qt::magenta);
    case 3:
        return QColor(Qt::black);
    case 4:
        return QColor(Qt::cyan);
    case 5:
        return QColor(Qt::red);
    case 6:
        return QColor(Qt::yellow);
    default:
        return QColor(Qt::blue);
    }
}

QRect diagTouchBox()
{
    // A QRect built from two points includes both corners: 360 to 439 is 80 pixels wide and 5 to
    // 34 is 30 high.
    return QRect(QPoint(360, 5), QPoint(439, 34));
}

int diagDrawTouchPoints(QPixmap& pixmap, const QTouchEvent& event, bool antialias, QWidget* target,
                        QString& lastText)
{
    if (pixmap.isNull()) {
        return 0;
    }
    int drawn = 0;
    for (const QTouchEvent::TouchPoint& point : event.touchPoints()) {
        if (point.state() == Qt::TouchPointStationary) {
            continue;
        }
        const int x = static_cast<int>(point.pos().x());
        const int y = static_cast<int>(point.pos().y());
        const QColor colour = diagTouchColour(point.id());
        // The painter lives for one pass of the loop, so it has ended before the next point opens
        // another on the same pixmap; Qt allows one active painter per device.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, antialias);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        painter.drawEllipse(QPoint(x, y), 5, 5);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (target != nullptr) {
            // The square covers the dot with its pen: for x = 100 it runs from 94 to 105, 12
            // pixels.
            target->update(QRect(QPoint(x - 6, y - 6), QPoint(x + 5, y + 5)));
        }
        lastText = QStringLiteral("(%1,%2)").arg(x).arg(y);
        // The white fill wipes the previous position before the new text is drawn; with several
        // moving points, the last one stays readable.
        painter.fillRect(diagTouchBox(), Qt::white);
        painter.setPen(QColor(Qt::gray));
        painter.drawText(diagTouchBox(), Qt::AlignCenter, lastText);
        if (target != nullptr) {
            target->update(diagTouchBox());
        }
        ++drawn;
    }
    return drawn;
}

namespace {

// Turns an address into model data, or null on any failure. The caller owns a non-null result and
// must release it.
ModelFramework::IModelData* diagResolve(UIWidgets::PAWidget* widget, const QString& address)
{
    if (widget == nullptr || widget->model() == nullptr || address.isEmpty()) {
        return nullptr;
    }
    const QByteArray text = address.toUtf8();
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(widget->model()->getModelDataByPath(&data, text.constData(), static_cast<unsigned>(text.size())))) {
        return nullptr;
    }
    return data;
}

}  // namespace

HResult diagReadParameter(UIWidgets::PAWidget* widget, DiagReadKind kind, std::int32_t* out, const QString& address)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    ModelFramework::IModelData* data = diagResolve(widget, address);
    if (data == nullptr) {
        return 0x80000000u;
    }
    HResult err = 0;
    // The data is released straight after this read and before the error check, so a failed read
    // does not keep it.
    const HVariant v = kind == DiagReadKind::kValue     ? data->getValue(false, nullptr, &err)
                       : kind == DiagReadKind::kDefault ? data->getDefault(&err)
                                                        : data->getMinimum(&err);
    (void)data->release();
    if (hlib_failed(err) || !v.isValid()) {
        return 0x80000000u;
    }
    *out = v.toInt();
    return 0;
}

HResult diagWriteParameter(UIWidgets::PAWidget* widget, std::uint32_t value, const QString& address)
{
    ModelFramework::IModelData* data = diagResolve(widget, address);
    if (data == nullptr) {
        return 0x80000000u;
    }
    (void)data->setValue(HVariant(value), 0);
    (void)data->release();
    return 0;
}

}  // namespace ZORVAN
