/*
 * Common base of the service screens: it sizes the view to its layer, draws the background and
 * runs the close button. Opening publishes the view's service number to the model and closes
 * competing layers; closing writes 0 back, except on the library layer. The button is connected in
 * onOpen and disconnected in onClose, so the two calls must stay paired. Its press goes through
 * close and closeSelf to the GUI system, which is asked to close the layer by name.
 */
#include "View_AbstractService.h"

#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {

namespace {

// The close button: a push button (cancelled when the finger moves off)
// with one face.
const UIWidgets::ButtonStateProperty kVasRightButtonLook = {
    2,
    false,
    "",
    132,
    1,
    {{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 2, ":/Setting/Background/stt_btn_close",
      ":/Setting/Background/stt_btn_close_handled"},
     {HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 1, "lightgray", "cyan"}},
    0};

const ZorvanWidgetDescriptor kVasTable[] = {
    {kZwButton, View_AbstractService::kRightButtonName, 0, 739, 11, 50, 54, nullptr, nullptr, nullptr, true, false,
     true, nullptr, nullptr, &kVasRightButtonLook, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// Nozzle positions by service number; x -1 draws none.
const QPoint kVasNozzles[8] = {{-1, -1}, {127, 0}, {355, 0}, {-1, -1}, {505, 0}, {555, 0}, {605, 0}, {716, 0}};

const QString kVasLayerService = QStringLiteral("LayerService");
const QString kVasLayerLibrary = QStringLiteral("LayerLibrary");
const QString kVasLayerLibrarySub = QStringLiteral("LayerLibrarySub");
const QString kVasLayerIncoming = QStringLiteral("LayerIncoming");
const QString kVasLayerHelp = QStringLiteral("LayerHelp");

}  // namespace

View_AbstractService::View_AbstractService(UIWidgets::ViewInfo* info, QWidget* parent) : ZorvanView(info, parent)
{
    // Without view info or a known layer the widget is still built, only without a fixed size.
    if (info != nullptr) {
        const UIWidgets::ViewLayer* l = guiSystem()->layer(info->layerName());
        if (l != nullptr && !l->isNull()) {
            setFixedSize(l->rect().width(), l->rect().height());
        }
    }
    setObjectName(QStringLiteral("View_AbstractService"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kVasTable);
}

View_AbstractService::~View_AbstractService() = default;

QPoint View_AbstractService::nozzlePosition(std::int32_t service)
{
    // Numbers outside the table get the same x of -1 as services without a nozzle, so paintEvent
    // needs just one test.
    if (service < 0 || service >= 8) {
        return QPoint(-1, -1);
    }
    return kVasNozzles[service];
}

UIWidgets::PAButton* View_AbstractService::rightButton() const
{
    return findChild<UIWidgets::PAButton*>(QLatin1String(kRightButtonName));
}

void View_AbstractService::closeLayer(const QString& layer) { (void)guiSystem()->closeView(layer, QString(), true); }

// Does nothing when the address cannot be resolved; the caller is not told.
void View_AbstractService::writeServices(std::int32_t value)
{
    ModelFramework::TempModelData data;
    if (!hlib_failed(resolveParameter(data, QLatin1String(kServicesAddress))) && data.isValid()) {
        (void)data.setValue(HVariant(value), kServicesWriteOptions);
    }
}

// Places the view, connects the button and then sorts out the other layers. The results of the
// base call and of the layer closings are not passed on: the answer is always 0.
HResult View_AbstractService::onOpen(const QRect& rect, QVariantMap& args)
{
    (void)ZorvanView::onOpen(rect, args);
    setGeometry(rect);
    // The cast picks the overload that takes a button, since QWidget has a close of its own.
    if (UIWidgets::PAButton* button = rightButton()) {
        (void)connect(button, &UIWidgets::PAButton::released, this,
                      static_cast<void (View_AbstractService::*)(UIWidgets::PAButton*)>(&View_AbstractService::close));
    }
    closeLayer(kVasLayerIncoming);
    writeServices(m_serviceNumber);
    const QString layer = viewInfo() != nullptr ? viewInfo()->layerName() : QString();
    // A view that itself sits on the library layer must skip this, or it would close itself while
    // opening.
    if (layer != kVasLayerLibrary) {
        closeLayer(kVasLayerLibrary);
    }
    const QVariant reason = args.value(QStringLiteral("_Reason"));
    if (reason.isValid() && reason.toString() == QLatin1String("Bookmark")) {
        closeLayer(kVasLayerHelp);
    }
    return 0;
}

HResult View_AbstractService::onRefresh()
{
    (void)ZorvanView::onRefresh();
    return 0;
}

HResult View_AbstractService::onOpened()
{
    // The base class's result is what the caller gets; a missing close button does not turn
    // opening into a failure.
    const HResult r = ZorvanView::onOpened();
    (void)updateRightButton();
    return r;
}

HResult View_AbstractService::onClose()
{
    (void)ZorvanView::onClose();
    if (UIWidgets::PAButton* button = rightButton()) {
        (void)button->disconnect();
    }
    const QString layer = viewInfo() != nullptr ? viewInfo()->layerName() : QString();
    // The library layer closes only its sub layer and returns early, so the incoming layer and the
    // published service number stay as they are.
    if (layer == kVasLayerLibrary) {
        closeLayer(kVasLayerLibrarySub);
        return 0;
    }
    closeLayer(kVasLayerIncoming);
    writeServices(0);
    return 0;
}

HResult View_AbstractService::onClosed() { return 0; }

HResult View_AbstractService::onNotify(QVariantMap& args) { return ZorvanView::onNotify(args); }

bool View_AbstractService::expandAddress(QObject*, QString&) { return false; }

HResult View_AbstractService::modelValueChangedEvent(std::uint32_t, ModelFramework::IModelData&)
{
    // Any watched value leads to a full repaint, whichever one changed.
    update();
    return 0;
}

HResult View_AbstractService::closeSelf()
{
    // Without view info there is no layer name to close, and that counts as success.
    if (viewInfo() == nullptr) {
        return 0;
    }
    closeLayer(viewInfo()->layerName());
    return 0;
}

HResult View_AbstractService::updateRightButton()
{
    UIWidgets::PAButton* button = rightButton();
    if (button == nullptr) {
        return 0x80000000u;
    }
    if (m_rightButtonVisible) {
        button->show();
        // Raised as well as shown, so that sibling widgets created later do not cover the button.
        button->raise();
    } else {
        button->hide();
    }
    return 0;
}

void View_AbstractService::close(UIWidgets::PAButton*) { (void)closeSelf(); }

void View_AbstractService::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/svc_bg"));
    // Drawn after the background so that it lies on top. Service 4 puts it at (505, 0); services 0
    // and 3 have x -1 and get none.
    const QPoint nozzle = nozzlePosition(m_serviceNumber);
    if (nozzle.x() >= 0) {
        (void)UIWidgets::drawPixmap(painter, nozzle, QStringLiteral(":/Service/svc_bg_nozzle"));
    }
}

}  // namespace ZORVAN
