/*
 * Builds a passive picture widget: a small PABase subclass holds the UTF-8 path and sets it as
 * background, and the factory places, configures and shows it.
 */
#include "ZorvanImageWidget.h"

#include "gui_PALabel.h"

#include <QByteArray>

namespace ZORVAN {

namespace {

// The face's picture path is not owned by the panel: this panel keeps it.
class ZvServiceImageBase : public UIWidgets::PABase {
public:
    ZvServiceImageBase(QWidget* parent, const QString& path) : UIWidgets::PABase(parent), m_path(path.toUtf8())
    {
        (void)setBackground(HVariant(std::int32_t(0)), 2, m_path.constData());
    }

private:
    // Must stay unchanged after construction, since setBackground was given a pointer into its
    // buffer.
    QByteArray m_path;
};

}  // namespace

HResult createImageWidget(QWidget* parent, const QRect& rect, const QString& imagePath, UIWidgets::PABase** out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    if (parent == nullptr) {
        return 0x80000000u;
    }
    auto* image = new ZvServiceImageBase(parent, imagePath);
    image->setGeometry(rect);
    image->setClickable(false);
    image->setDebuggable(false);
    (void)image->setOpaque(false);
    // Mouse events pass to whatever lies beneath the picture.
    image->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    image->show();
    if (out != nullptr) {
        *out = image;
    }
    return 0;
}

}  // namespace ZORVAN
