#pragma once

#include "hlib_result.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The screen registry: a course is one screen (a container widget and an
// ordered list of layers, later layers stacked above earlier ones); a layer
// is a named rectangle of a course that shows at most one view at a time.
// Null objects stand in for absent courses and layers.
namespace UIWidgets {

class ViewLayer {
public:
    ViewLayer() = default;
    ViewLayer(const ViewLayer&) = default;
    ViewLayer& operator=(const ViewLayer&) = default;
    virtual ~ViewLayer() = default;

    virtual HResult init(const QString& name, const QString& parentName, int x, int y, int width, int height);
    virtual bool isNull() const { return false; }
    virtual HResult setCurrentView(const QString& viewName);
    virtual HResult clearCurrentView();
    // The rectangle of the given size centred in the layer (offsets truncate
    // toward zero).
    virtual HResult centeredRect(QRect& out, const QSize& size) const;

    const QString& name() const { return m_name; }
    const QString& parentName() const { return m_parentName; }
    const QRect& rect() const { return m_rect; }
    const QString& currentView() const { return m_currentView; }

private:
    QString m_name;
    QString m_parentName;
    QRect m_rect;
    QString m_currentView;
};

class NullViewLayer : public ViewLayer {
public:
    static NullViewLayer* instance();
    HResult init(const QString&, const QString&, int, int, int, int) override { return 0; }
    bool isNull() const override { return true; }
    HResult setCurrentView(const QString&) override { return 0; }
    HResult clearCurrentView() override { return 0; }
    HResult centeredRect(QRect&, const QSize&) const override { return 0; }
};

class ViewCourse {
public:
    ViewCourse() = default;
    ViewCourse(const ViewCourse&) = delete;
    ViewCourse& operator=(const ViewCourse&) = delete;
    virtual ~ViewCourse() = default;

    virtual HResult init(const QString& name, QWidget* container);
    virtual HResult addLayer(ViewLayer* layer);
    virtual bool isNull() const { return false; }

    ViewLayer* findLayer(const QString& name) const;
    // Names of the layers after the named one whose parent it is.
    HResult childLayers(QStringList& out, const QString& layerName) const;

    const QString& name() const { return m_name; }
    QWidget* containerWidget() const { return m_container; }
    const QList<ViewLayer*>& layers() const { return m_layers; }

private:
    QString m_name;
    QWidget* m_container = nullptr;
    QList<ViewLayer*> m_layers;
};

class NullViewCourse : public ViewCourse {
public:
    static NullViewCourse* instance();
    HResult init(const QString&, QWidget*) override { return 0; }
    HResult addLayer(ViewLayer*) override { return 0; }
    bool isNull() const override { return true; }
};

}  // namespace UIWidgets
