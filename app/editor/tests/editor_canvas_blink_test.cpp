// The editor canvas's proxy as the stage of the marked thumbnail's blink:
// the view shows after every step what a full render of the canvas shows,
// steps once the pictures are made render nothing of the canvas, have no
// widget paint and change nothing on screen but the thumbnail's area, and
// any change in the canvas or of the zoom is shown at once.

#include "ZorvanCanvasProxy.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorWindow.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"
#include "frame_test_support.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using ZORVAN::Widget_AbstractModuleThumb;
using ZORVAN::ZorvanCanvasProxy;

// A thumbnail with a filled middle and a frame drawn at the blink's
// opacity; it counts its paints.
class CanvasBlinkThumb : public Widget_AbstractModuleThumb {
public:
    explicit CanvasBlinkThumb(QWidget* parent) : Widget_AbstractModuleThumb(parent, 0) {}
    HResult paintContents(QPainter& painter) override
    {
        ++paints;
        painter.fillRect(rect().adjusted(8, 8, -8, -8), fill);
        return 0;
    }
    HResult paintFrame(QPainter& painter) override
    {
        if (isBlinking()) {
            painter.save();
            painter.setOpacity(blinkOpacity());
            painter.setPen(QPen(QColor(0xf0, 0xc0, 0x20), 3));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
            painter.restore();
        }
        return 0;
    }
    QColor fill{0x30, 0x70, 0xb0};
    int paints = 0;
};

// A view that counts what it draws itself: its background and foreground
// come with every paint of the scene it makes.
class CanvasBlinkView : public QGraphicsView {
public:
    using QGraphicsView::QGraphicsView;
    int drawn = 0;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override
    {
        ++drawn;
        QGraphicsView::drawBackground(painter, rect);
    }
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        ++drawn;
        QGraphicsView::drawForeground(painter, rect);
    }
};

// Records the paint events of the widgets it watches while recording.
class CanvasBlinkPaints : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (recording && event->type() == QEvent::Paint) {
            paints.emplace_back(object, static_cast<QPaintEvent*>(event)->region().boundingRect());
        }
        return false;
    }
    bool recording = false;
    std::vector<std::pair<QObject*, QRect>> paints;
};

// A canvas of many widgets in the editor's view set-up: black scene, view
// with antialiasing and an opaque viewport, aligned top left, scaled by the
// zoom.
class CanvasBlinkWindow {
public:
    CanvasBlinkWindow(qreal zoom, const QRect& thumbGeometry)
    {
        auto canvas = std::make_unique<QWidget>();
        canvas->resize(320, 200);
        canvas->setAutoFillBackground(true);
        QPalette pal = canvas->palette();
        pal.setColor(QPalette::Window, QColor(0x10, 0x10, 0x18));
        canvas->setPalette(pal);
        for (int i = 0; i < 12; ++i) {
            auto* cell = new QWidget(canvas.get());
            cell->setGeometry(4 + (i % 6) * 52, 140 + (i / 6) * 28, 48, 24);
            cell->setAutoFillBackground(true);
            QPalette cp = cell->palette();
            cp.setColor(QPalette::Window, QColor(0x40 + i * 8, 0x40, 0x60));
            cell->setPalette(cp);
            cells.push_back(cell);
        }
        thumb = new CanvasBlinkThumb(canvas.get());
        thumb->setGeometry(thumbGeometry);
        popup = new QWidget(canvas.get());
        popup->setAutoFillBackground(true);
        QPalette pp = popup->palette();
        pp.setColor(QPalette::Window, QColor(0xc0, 0x20, 0x20));
        popup->setPalette(pp);
        popup->setGeometry(70, 50, 40, 30);
        popup->hide();
        canvasWidget = canvas.get();
        scene.setBackgroundBrush(Qt::black);
        proxy = new ZorvanCanvasProxy();
        proxy->setWidget(canvas.release());
        scene.addItem(proxy);
        // Below a bar, as the editor's view is below its menus.
        window.setAutoFillBackground(true);
        bar = new QWidget(&window);
        bar->setGeometry(0, 0, 2000, kBarHeight);
        bar->setAutoFillBackground(true);
        view = new CanvasBlinkView(&scene, &window);
        view->move(0, kBarHeight);
        view->setBackgroundBrush(Qt::black);
        view->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setRenderHint(QPainter::Antialiasing);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setZoom(zoom);
    }
    void setZoom(qreal zoom)
    {
        view->resetTransform();
        view->scale(zoom, zoom);
        view->resize(qRound(320 * zoom), qRound(200 * zoom));
        window.resize(view->width(), kBarHeight + view->height());
    }
    // What the screen shows of the window now.
    QImage shown() const
    {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A full render of the window as it is now (the whole canvas rendered).
    QImage fullRender() const
    {
        return const_cast<QWidget&>(window).grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Steps the paused blink to ms and lets the view paint what follows.
    void stepTo(int ms)
    {
        const int shows = proxy->pictureShows();
        const int paints = thumb->paints;
        const int renders = proxy->canvasRenders();
        const qreal before = thumb->blinkOpacity();
        thumb->blinkTimeLine()->setCurrentTime(ms);
        if (!qFuzzyCompare(before, thumb->blinkOpacity())) {
            EXPECT_TRUE(EdTest::waitFor([&] {
                return proxy->pictureShows() > shows || (thumb->paints > paints && proxy->canvasRenders() > renders);
            }));
        }
        QCoreApplication::processEvents();
    }

    static constexpr int kBarHeight = 23;
    QGraphicsScene scene;
    QWidget window;
    QWidget* bar = nullptr;
    CanvasBlinkView* view = nullptr;
    ZorvanCanvasProxy* proxy = nullptr;
    QWidget* canvasWidget = nullptr;
    std::vector<QWidget*> cells;  // a row of cells under the thumbnail
    CanvasBlinkThumb* thumb = nullptr;
    QWidget* popup = nullptr;
    QWidget* windowPopup = nullptr;
    QWidget* windowWidget = nullptr;
};

class CanvasBlink : public ::testing::TestWithParam<qreal> {
protected:
    // Odd: the pictures' region rounds out to whole viewport pixels.
    static QRect oddThumbGeometry() { return QRect(41, 31, 95, 61); }
    // On whole viewport pixels at every zoom: a move leaves no partly
    // covered pixel that only a full render would paint again (Qt's own
    // partial repaints at 150 % differ there from a full render).
    static QRect evenThumbGeometry() { return QRect(42, 30, 96, 62); }
    void SetUp() override { start(oddThumbGeometry()); }
    void start(const QRect& thumbGeometry)
    {
        (void)EdTest::app();
        w = std::make_unique<CanvasBlinkWindow>(GetParam(), thumbGeometry);
        w->window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w->window));
        ASSERT_EQ(w->thumb->setBlink(true), 0u);
        line = w->thumb->blinkTimeLine();
        ASSERT_NE(line, nullptr);
        line->setPaused(true);  // the steps of the test are the only ones
        line->setCurrentTime(0);
        w->view->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // What the steps of a period cost: renders of the canvas, paints of
    // the thumbnail (the full renders compared with come after and are not
    // counted).
    struct PeriodCost {
        int canvasRenders = 0;
        int thumbPaints = 0;
        int thumbRepaintsAsked = 0;
    };
    // One period of steps from a time; after each the view shows the full
    // render.
    PeriodCost stepPeriod(int from = 0)
    {
        PeriodCost cost;
        for (int ms = from; ms < from + 2000; ms += 100) {
            SCOPED_TRACE(ms);
            const int renders = w->proxy->canvasRenders();
            const int paints = w->thumb->paints;
            const int asked = w->thumb->blinkRepaints();
            w->stepTo(ms % 2000);
            cost.canvasRenders += w->proxy->canvasRenders() - renders;
            cost.thumbPaints += w->thumb->paints - paints;
            cost.thumbRepaintsAsked += w->thumb->blinkRepaints() - asked;
            EXPECT_EQ(w->shown(), w->fullRender());
        }
        return cost;
    }

    std::unique_ptr<CanvasBlinkWindow> w;
    QTimeLine* line = nullptr;
};

// Every step of two periods shows what the full render shows; the first
// period makes one picture per frame, the second renders nothing of the
// canvas and repaints no widget.
TEST_P(CanvasBlink, StepsShowTheFullRenderAndTheSecondPeriodRendersNothing)
{
    (void)stepPeriod();
    EXPECT_GT(w->proxy->picturesMade(), 5);
    EXPECT_LE(w->proxy->picturesMade(), 12);
    const int made = w->proxy->picturesMade();
    const int shows = w->proxy->pictureShows();
    const PeriodCost second = stepPeriod(2000);
    EXPECT_EQ(w->proxy->picturesMade(), made);
    EXPECT_EQ(second.canvasRenders, 0);
    EXPECT_EQ(second.thumbPaints, 0);
    EXPECT_EQ(second.thumbRepaintsAsked, 0);
    EXPECT_GT(w->proxy->pictureShows(), shows + 5);
    // The frame does change on screen: darkest in the middle of the pulse.
    w->stepTo(0);
    const QImage bright = w->shown();
    w->stepTo(1000);
    EXPECT_NE(w->shown(), bright);
}

// Once the pictures are made, a step changes nothing on screen outside the
// thumbnail's area and no widget paints for it: not the view (neither its
// background nor its scene), not the bar beside it, not the window.
TEST_P(CanvasBlink, AStepChangesOnlyTheThumbnailsAreaOnScreenAndNoWidgetPaints)
{
    (void)stepPeriod();
    ASSERT_GT(w->proxy->pictureCount(), 5);
    QWidget* viewport = w->view->viewport();
    // The thumbnail's area in the window, with the two pixels an
    // antialiased edge may reach beyond it.
    const QRect thumbArea = w->view->viewportTransform()
                                .mapRect(w->proxy->mapRectToScene(QRectF(w->thumb->geometry())))
                                .toAlignedRect()
                                .adjusted(-2, -2, 2, 2)
                                .translated(viewport->mapTo(&w->window, QPoint(0, 0)));
    CanvasBlinkPaints recorder;
    for (QWidget* watched : {&w->window, w->bar, static_cast<QWidget*>(w->view), viewport}) {
        watched->installEventFilter(&recorder);
    }
    int steps = 0;
    for (int ms = 2000; ms < 4000; ms += 100) {
        SCOPED_TRACE(ms);
        const qreal before = w->thumb->blinkOpacity();
        const QImage shownBefore = w->shown();
        recorder.paints.clear();
        w->view->drawn = 0;
        recorder.recording = true;
        w->stepTo(ms % 2000);
        QCoreApplication::processEvents();
        recorder.recording = false;
        EXPECT_TRUE(recorder.paints.empty());
        EXPECT_EQ(w->view->drawn, 0);
        const QImage shownAfter = w->shown();
        ASSERT_EQ(shownAfter.size(), shownBefore.size());
        QRect changed;
        for (int y = 0; y < shownAfter.height(); ++y) {
            for (int x = 0; x < shownAfter.width(); ++x) {
                if (shownAfter.pixel(x, y) != shownBefore.pixel(x, y)) {
                    changed |= QRect(x, y, 1, 1);
                }
            }
        }
        if (!qFuzzyCompare(before, w->thumb->blinkOpacity())) {
            ++steps;
            EXPECT_FALSE(changed.isEmpty());
        }
        EXPECT_TRUE(changed.isEmpty() || thumbArea.contains(changed))
            << "changed " << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
        EXPECT_EQ(shownAfter, w->fullRender());
    }
    EXPECT_GT(steps, 5);
}

// A change inside the pictures' region (a value shown, a pop-up widget or
// window over the thumbnail, a widget of the window over it, the thumbnail
// moved, the zoom) is on screen at the next paint and at every step after
// it.
TEST_P(CanvasBlink, AChangeInTheRegionIsShownAtOnceAndAtTheStepsAfterIt)
{
    start(evenThumbGeometry());
    struct Change {
        const char* name;
        void (*apply)(CanvasBlinkWindow& w);
    };
    const Change changes[] = {
        {"value shown", [](CanvasBlinkWindow& w) {
             w.thumb->fill = QColor(0x20, 0xa0, 0x40);
             (void)w.thumb->invalidateBackground();
             w.thumb->update();
         }},
        {"pop-up over it", [](CanvasBlinkWindow& w) {
             w.popup->show();
             w.popup->raise();
         }},
        {"pop-up gone", [](CanvasBlinkWindow& w) { w.popup->hide(); }},
        {"window pop-up over it", [](CanvasBlinkWindow& w) {
             // A pop-up window of a canvas widget: the scene shows it in a
             // proxy of its own above the canvas's.
             w.windowPopup = new QWidget(w.thumb, Qt::Popup);
             w.windowPopup->setAutoFillBackground(true);
             QPalette pal = w.windowPopup->palette();
             pal.setColor(QPalette::Window, QColor(0x20, 0xc0, 0x60));
             w.windowPopup->setPalette(pal);
             w.windowPopup->setGeometry(60, 40, 40, 30);
             w.windowPopup->show();
         }},
        {"window pop-up gone", [](CanvasBlinkWindow& w) { w.windowPopup->hide(); }},
        {"widget of the window over it", [](CanvasBlinkWindow& w) {
             // Not in the canvas: a child of the window above the view.
             w.windowWidget = new QWidget(&w.window);
             w.windowWidget->setAutoFillBackground(true);
             QPalette pal = w.windowWidget->palette();
             pal.setColor(QPalette::Window, QColor(0x20, 0x60, 0xc0));
             w.windowWidget->setPalette(pal);
             w.windowWidget->setGeometry(50, CanvasBlinkWindow::kBarHeight + 40, 40, 30);
             w.windowWidget->show();
             w.windowWidget->raise();
         }},
        {"widget of the window gone", [](CanvasBlinkWindow& w) { w.windowWidget->hide(); }},
        {"moved", [](CanvasBlinkWindow& w) { w.thumb->move(w.thumb->pos() + QPoint(10, 6)); }},
        {"zoom", [](CanvasBlinkWindow& w) { w.setZoom(w.view->transform().m11() == 2.0 ? 1.5 : 2.0); }},
    };
    (void)stepPeriod();
    int at = 2000;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ASSERT_GT(w->proxy->pictureCount(), 0);
        const QImage before = w->shown();
        change.apply(*w);
        EXPECT_TRUE(EdTest::waitFor([this, &before] { return w->shown() != before; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(w->shown(), w->fullRender());
        (void)stepPeriod(at);
        at += 300;  // each period from another phase
    }
}

// Changes elsewhere in the canvas keep the pictures; a region that keeps
// changing (a meter beside the thumbnail) makes no pictures and the
// thumbnail paints itself; unmarked, it is shown without its frame.
TEST_P(CanvasBlink, ChangesElsewhereKeepThePicturesAndARegionThatKeepsChangingMakesNone)
{
    (void)stepPeriod();
    const int made = w->proxy->picturesMade();
    QWidget* farCell = w->cells.front();
    const QRect region = w->proxy->pictureRegion();
    ASSERT_FALSE(region.isEmpty());
    ASSERT_FALSE(farCell->geometry().intersects(region));
    // A meter inside the region, beside the thumbnail (on whole viewport
    // pixels at every zoom).
    auto* meter = new QWidget(w->canvasWidget);
    meter->setAutoFillBackground(true);
    meter->setGeometry(138, 40, 2, 30);
    ASSERT_FALSE(meter->geometry().intersects(w->thumb->geometry()));
    ASSERT_TRUE(meter->geometry().intersects(region));
    struct Case {
        const char* name;
        QWidget* changing;
        bool picturesKept;
    };
    const Case cases[] = {{"elsewhere", farCell, true}, {"in the region", meter, false}};
    int at = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.changing == meter) {
            meter->show();
        }
        int thumbPaints = 0;
        for (int ms = at; ms < at + 2000; ms += 100) {
            SCOPED_TRACE(ms);
            for (int i = 0; i < 2; ++i) {  // twice between two steps, each painted
                const int renders = w->proxy->canvasRenders();
                c.changing->update();
                EXPECT_TRUE(EdTest::waitFor([&] { return w->proxy->canvasRenders() > renders; }));
            }
            const int paints = w->thumb->paints;
            w->stepTo(ms % 2000);
            thumbPaints += w->thumb->paints - paints;
            EXPECT_EQ(w->shown(), w->fullRender());
        }
        if (c.picturesKept) {
            EXPECT_EQ(w->proxy->picturesMade(), made);
            EXPECT_EQ(thumbPaints, 0);
        } else {
            EXPECT_EQ(w->proxy->pictureCount(), 0);
            EXPECT_GT(thumbPaints, 10);
        }
        at += 2000;
    }
    // The mark taken away: shown without its frame.
    const int paints = w->thumb->paints;
    ASSERT_EQ(w->thumb->setBlink(false), 0u);
    EXPECT_TRUE(EdTest::waitFor([this, paints] { return w->thumb->paints > paints; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->shown(), w->fullRender());
}

INSTANTIATE_TEST_SUITE_P(Zoom, CanvasBlink, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<qreal>& row) {
                             return row.param == 1.0 ? std::string("At100") :
                                    row.param == 1.5 ? std::string("At150") : std::string("At200");
                         });

// The editor with its working screens open, offline: the marked thumbnail
// of the channel view blinks; once the screens have settled a period of
// steps renders nothing of the canvas and paints neither the thumbnail nor
// the view, and every step shows what a full render of the window shows.
class EditorCanvasBlink : public FrameTest::EditorFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EditorCanvasBlink, TheMarkedThumbnailBlinksFromPicturesOnceTheScreensSettle)
{
    // Run as the editor (the console's tool bar shows a clock that ticks).
    const dctest::ProductSetup product(true);
    ASSERT_EQ(product.loadResult, 0u);
    (void)gui->openRunModeViews(1);
    deliver();
    ZORVAN::ZorvanClientWindow* window = gui->mainWindow();
    window->setScreenGeometryOverride(QRect(0, 0, 3000, 2000));
    if (GetParam() != 0) {
        ASSERT_EQ(window->setScale(GetParam()), 0u);
    }
    (void)window->resizeWindow(false);
    ASSERT_DOUBLE_EQ(window->view()->transform().m11(), 1.0 + 0.5 * GetParam());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* proxy = dynamic_cast<ZorvanCanvasProxy*>(window->view()->target());
    ASSERT_NE(proxy, nullptr);
    Widget_AbstractModuleThumb* marked = nullptr;
    for (Widget_AbstractModuleThumb* t : window->canvas()->findChildren<Widget_AbstractModuleThumb*>()) {
        if (t->isBlinking() && t->isShownOnScreen()) {
            marked = t;
        }
    }
    ASSERT_NE(marked, nullptr);
    QTimeLine* line = marked->blinkTimeLine();
    ASSERT_NE(line, nullptr);
    line->setPaused(true);
    line->setCurrentTime(0);
    const auto shown = [window] {
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto fullRender = [window] { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto step = [&](int ms) {
        const int shows = proxy->pictureShows();
        const int renders = proxy->canvasRenders();
        const qreal before = marked->blinkOpacity();
        line->setCurrentTime(ms % 2000);
        if (!qFuzzyCompare(before, marked->blinkOpacity())) {
            EXPECT_TRUE(EdTest::waitFor(
                [&] { return proxy->pictureShows() > shows || proxy->canvasRenders() > renders; }));
        }
        QCoreApplication::processEvents();
    };
    // Periods of steps until one renders nothing of the canvas: the screens
    // just opened settle first (their first delivery passes repaint them).
    int at = 0;
    bool quiet = false;
    for (int period = 0; period < 10 && !quiet; ++period, at += 2000) {
        const int renders = proxy->canvasRenders();
        for (int ms = at; ms < at + 2000; ms += 100) {
            step(ms);
        }
        quiet = proxy->canvasRenders() == renders;
    }
    ASSERT_TRUE(quiet);
    // The next period: no step renders the canvas or paints the thumbnail.
    // On a busy machine a repaint that is not the blink's (the tool bar's,
    // say) may fall into a period: a period it spoils is taken again, up to
    // three times; a blink that renders does so in every period.
    int thumbPaints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            *count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter(&thumbPaints);
    int viewportPaints = 0;
    PaintCounter viewportCounter(&viewportPaints);
    int renders = 0;
    int shows = 0;
    for (int period = 0; period < 3; ++period, at += 2000) {
        thumbPaints = 0;
        viewportPaints = 0;
        marked->installEventFilter(&counter);
        window->view()->viewport()->installEventFilter(&viewportCounter);
        renders = proxy->canvasRenders();
        shows = proxy->pictureShows();
        for (int ms = at; ms < at + 2000; ms += 100) {
            SCOPED_TRACE(ms);
            step(ms);
        }
        marked->removeEventFilter(&counter);
        window->view()->viewport()->removeEventFilter(&viewportCounter);
        if (proxy->canvasRenders() == renders && thumbPaints == 0 && viewportPaints == 0) {
            break;
        }
    }
    EXPECT_EQ(proxy->canvasRenders(), renders);
    EXPECT_EQ(thumbPaints, 0);
    EXPECT_EQ(viewportPaints, 0);
    EXPECT_GT(proxy->pictureShows(), shows + 5);
    // A step is on screen as soon as it is taken; repaints the canvas asked
    // for meanwhile follow with the events after it.
    at += 2000;
    for (int ms = at; ms < at + 2000; ms += 300) {
        SCOPED_TRACE(ms);
        step(ms);
        EXPECT_TRUE(EdTest::waitFor([&] { return shown() == fullRender(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Zoom, EditorCanvasBlink, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return row.param == 0 ? std::string("At100") :
                                    row.param == 1 ? std::string("At150") : std::string("At200");
                         });

// The editor's window shows its canvas through the blink stage.
TEST(EditorCanvas, TheWindowShowsItsCanvasThroughTheBlinkStage)
{
    const EdTest::Session session;
    ASSERT_EQ(session.result, 0u);
    ZORVAN::ZorvanClientGUI gui;
    ZORVAN::ZorvanClientWindow* window = gui.mainWindow();
    ASSERT_NE(window, nullptr);
    auto* proxy = dynamic_cast<ZorvanCanvasProxy*>(window->view()->target());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->widget(), window->canvas());
}

}  // namespace
