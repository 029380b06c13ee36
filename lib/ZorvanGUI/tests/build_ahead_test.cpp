// Screens built ahead: once the memory is ready the GUI system builds the
// listed persistent screens, hidden and unopened, one a step; a screen built
// so opens with the values of the memory at its opening, and the memory's
// release takes what was built with it.

#include "views_test_support.h"

#include "gui_Painting.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using ZvTest::ConsoleTest;
using ZvTest::ConsoleView;

constexpr const char* kWatched = "/Status/USBStorage:0/ConnectStatus:0";

// A widget of one parameter that notes the value it last painted.
class GainLabel : public UIWidgets::PAWidget {
public:
    explicit GainLabel(QWidget* parent) : UIWidgets::PAWidget(parent)
    {
        setObjectName(QStringLiteral("Gain"));
        setGeometry(200, 10, 80, 30);
        (void)setParameterName(QLatin1String(kWatched), 0, false);
    }
    std::int32_t painted = -99999;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        HVariant v;
        if (!hlib_failed(value(v, 0))) {
            painted = v.toInt();
        }
        ++paints;
        QPainter(this).drawText(rect(), QString::number(painted));
    }
};

// A console view that counts its builds and holds the parameter's label.
class GainView : public ConsoleView {
public:
    GainView(UIWidgets::ViewInfo* info, QWidget* parent) : ConsoleView(info, parent)
    {
        ++builds();
        gain = new GainLabel(this);
    }
    static int& builds()
    {
        static int count = 0;
        return count;
    }
    GainLabel* gain;
};

class BuildAheadTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        GainView::builds() = 0;
        add("LayerMain", "View_First", true);
        add("LayerService", "View_Second", true);
        add("LayerConfirmation", "View_Passing", false);
    }
    void add(const char* layer, const char* view, bool persistent)
    {
        (void)gui->addViewHolder(new UIWidgets::DefaultViewHolder<GainView>(gui.get(), layer, view, persistent));
    }
    GainView* built(const char* view)
    {
        UIWidgets::ViewHolder* h = gui->viewHolder(QLatin1String(view));
        return h != nullptr ? dynamic_cast<GainView*>(h->view()) : nullptr;
    }
    // Sets the list and waits for the end of its building.
    void buildAhead(const QStringList& views)
    {
        QSignalSpy done(gui.get(), &ZORVAN::ZorvanGUISystem::viewsBuiltAhead);
        gui->setViewsToBuildAhead(views);
        ASSERT_TRUE(gui->isBuildingAhead());
        ASSERT_TRUE(done.wait(30000));
        EXPECT_FALSE(gui->isBuildingAhead());
    }
};

// Only persistent screens that exist are built; each hidden, none opened,
// and each once.
TEST_F(BuildAheadTest, BuildsTheListedPersistentScreensHiddenAndUnopened)
{
    buildAhead({QStringLiteral("View_Second"), QStringLiteral("View_Passing"), QStringLiteral("View_Missing"),
                QStringLiteral("View_First"), QStringLiteral("View_Second")});
    for (const char* name : {"View_First", "View_Second"}) {
        SCOPED_TRACE(name);
        GainView* v = built(name);
        ASSERT_NE(v, nullptr);
        EXPECT_FALSE(v->isVisible());
        EXPECT_TRUE(ZgTest::viewLogs()[QLatin1String(name)].opened.empty());
        EXPECT_GE(gui->builtAheadMs(QLatin1String(name)), 0.0);
        const char* layer = std::strcmp(name, "View_First") == 0 ? "LayerMain" : "LayerService";
        EXPECT_TRUE(layerView(layer).isEmpty());
    }
    EXPECT_EQ(built("View_Passing"), nullptr);
    EXPECT_LT(gui->builtAheadMs(QStringLiteral("View_Passing")), 0.0);
    EXPECT_EQ(GainView::builds(), 2);
    // Opening a screen built ahead builds nothing again.
    open("View_First");
    EXPECT_EQ(GainView::builds(), 2);
    EXPECT_FALSE(built("View_First")->isHidden());
}

// A value changed after the build shows when the screen first opens.
TEST_F(BuildAheadTest, AScreenBuiltAheadOpensWithTheCurrentValues)
{
    show();
    buildAhead({QStringLiteral("View_First")});
    GainView* v = built("View_First");
    ASSERT_NE(v, nullptr);
    const std::int32_t before = read(kWatched);
    const std::int32_t after = before == 1 ? 2 : 1;
    write(kWatched, HVariant(after));
    ASSERT_EQ(read(kWatched), after);
    open("View_First");
    ASSERT_TRUE(v->gain->isVisible());
    ASSERT_TRUE(ZgTest::waitFor([v] { return v->gain->paints > 0; }));
    EXPECT_EQ(v->gain->painted, after);
    // And it keeps following the memory while open.
    write(kWatched, HVariant(before));
    v->gain->repaint();
    EXPECT_EQ(v->gain->painted, before);
}

// The memory's release stops the building and takes the screens built;
// ready again, the list is built again.
TEST_F(BuildAheadTest, TheMemoryReleasedTakesTheScreensAndReadyAgainBuildsThem)
{
    buildAhead({QStringLiteral("View_First"), QStringLiteral("View_Second")});
    ASSERT_NE(built("View_First"), nullptr);
    setInfo({{"MMSState", 2}});
    EXPECT_FALSE(gui->isBuildingAhead());
    EXPECT_EQ(built("View_First"), nullptr);
    EXPECT_EQ(built("View_Second"), nullptr);
    QSignalSpy done(gui.get(), &ZORVAN::ZorvanGUISystem::viewsBuiltAhead);
    setInfo({{"MMSState", 1}});
    ASSERT_TRUE(gui->isBuildingAhead());
    ASSERT_TRUE(done.wait(30000));
    EXPECT_NE(built("View_First"), nullptr);
    EXPECT_NE(built("View_Second"), nullptr);
}

// The pictures decoded ahead go with the memory: its release ends the
// decoding and forgets every picture no screen took over, so none outlives
// the screens it was decoded for; ready again they are decoded again, and
// the GUI's shutdown ends a decoding that runs.
TEST_F(BuildAheadTest, TheMemoryReleasedEndsTheDecodingAheadAndForgetsItsPictures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int kPictures = 12;
    for (int i = 0; i < kPictures; ++i) {
        QImage drawn(32, 32, QImage::Format_ARGB32);
        drawn.fill(qRgba(i, 2 * i, 3 * i, 255));
        ASSERT_TRUE(drawn.save(folder.filePath(QStringLiteral("p%1.png").arg(i))));
    }
    UIWidgets::GUIResourceCache& pictures = UIWidgets::GUIResourceCache::instance();
    gui->setPicturesToDecodeAhead({folder.path()});
    buildAhead({QStringLiteral("View_First")});
    EXPECT_FALSE(pictures.isDecodingAhead());
    EXPECT_EQ(pictures.decodedAheadCount(), kPictures);
    setInfo({{"MMSState", 2}});
    EXPECT_FALSE(pictures.isDecodingAhead());
    EXPECT_EQ(pictures.decodedAheadCount(), 0);
    QSignalSpy done(gui.get(), &ZORVAN::ZorvanGUISystem::viewsBuiltAhead);
    setInfo({{"MMSState", 1}});
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(pictures.decodedAheadCount(), kPictures);
    setInfo({{"MMSState", 2}});
    setInfo({{"MMSState", 1}});
    gui->onCloseLastWindow();
    EXPECT_FALSE(gui->isBuildingAhead());
    EXPECT_FALSE(pictures.isDecodingAhead());
    EXPECT_EQ(pictures.decodedAheadCount(), 0);
}

// A GUI system that goes without its window being closed first ends its
// decoding ahead too: the decoding thread holds a call back into it in the
// process-wide resource cache, and a later decoding must not make it.
TEST_F(BuildAheadTest, AGUISystemDestroyedWhileDecodingAheadLeavesNoCallIntoIt)
{
    QTemporaryDir first;
    QTemporaryDir later;
    ASSERT_TRUE(first.isValid() && later.isValid());
    for (int i = 0; i < 24; ++i) {
        QImage drawn(64, 64, QImage::Format_ARGB32);
        drawn.fill(qRgba(i, 3 * i, 5 * i, 255));
        ASSERT_TRUE(drawn.save(first.filePath(QStringLiteral("p%1.png").arg(i))));
        ASSERT_TRUE(drawn.save(later.filePath(QStringLiteral("p%1.png").arg(i))));
    }
    UIWidgets::GUIResourceCache& pictures = UIWidgets::GUIResourceCache::instance();
    gui->setPicturesToDecodeAhead({first.path()});
    gui->setViewsToBuildAhead({QStringLiteral("View_First")});
    ASSERT_TRUE(gui->isBuildingAhead());
    screen.reset();
    gui.reset();
    EXPECT_FALSE(pictures.isDecodingAhead());
    pictures.decodeAhead({later.path()});
    pictures.waitDecodedAhead();
    QCoreApplication::processEvents();
    pictures.stopDecodingAhead();
    EXPECT_FALSE(pictures.isDecodingAhead());
}

// A screen that keeps a copy of one picture from its build on (as the meter
// screen keeps its backgrounds) and asks for another's size only; painted,
// it draws both.
class PictureView : public ConsoleView {
public:
    PictureView(UIWidgets::ViewInfo* info, QWidget* parent) : ConsoleView(info, parent)
    {
        QPixmap scratch;
        kept = UIWidgets::GUIResourceCache::instance().pixmap(scratch, keptPath());
        sized = UIWidgets::pixmapSize(sizedPath());
    }
    static QString& keptPath()
    {
        static QString path;
        return path;
    }
    static QString& sizedPath()
    {
        static QString path;
        return path;
    }
    QPixmap kept;
    QSize sized;
    int paints = 0;
    QPixmap painted;  // the picture the last paint drew of sizedPath()

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, kept);
        QPixmap scratch;
        painted = UIWidgets::GUIResourceCache::instance().pixmap(scratch, sizedPath());
        painter.drawPixmap(0, kept.height(), painted);
        ++paints;
    }
};

// The pictures a screen built ahead asks for are 32-bit pixmaps when it
// paints them: the one it copied at its build as well (its pixels the
// cache's, shared), and the one it asked the size of, which waited in its
// table until the screen was shown.
TEST_F(BuildAheadTest, AScreenBuiltAheadPaintsItsPicturesIn32Bits)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PictureView::keptPath() = folder.filePath(QStringLiteral("kept.png"));
    PictureView::sizedPath() = folder.filePath(QStringLiteral("sized.png"));
    for (const QString& path : {PictureView::keptPath(), PictureView::sizedPath()}) {
        // Few values and a soft edge, as the knobs and meters are drawn.
        QImage drawn(64, 24, QImage::Format_ARGB32);
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                drawn.setPixel(x, y, qRgba(200, 120, 20, std::min(255, std::min(x, y) * 80)));
            }
        }
        ASSERT_TRUE(drawn.save(path));
    }
    UIWidgets::GUIResourceCache& pictures = UIWidgets::GUIResourceCache::instance();
    pictures.clear();
    (void)gui->addViewHolder(
        new UIWidgets::DefaultViewHolder<PictureView>(gui.get(), "LayerMain", "View_Pictures", true));
    show();
    buildAhead({QStringLiteral("View_Pictures")});
    UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_Pictures"));
    auto* view = holder != nullptr ? dynamic_cast<PictureView*>(holder->view()) : nullptr;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->kept.depth(), 32);
    EXPECT_EQ(view->sized, QSize(64, 24));
    EXPECT_EQ(pictures.decodedAheadCount(), 1);  // the sized one, in its table
    open("View_Pictures");
    ASSERT_TRUE(ZgTest::waitFor([view] { return view->paints > 0; }));
    EXPECT_EQ(view->painted.depth(), 32);
    QPixmap scratch;
    EXPECT_EQ(pictures.pixmap(scratch, PictureView::keptPath()).cacheKey(), view->kept.cacheKey());
    EXPECT_EQ(view->painted.toImage(), UIWidgets::loadPicture(PictureView::sizedPath()).toImage());
    pictures.clear();
}

// Memory ready before the console screen shows (the product not running
// yet, at the editor's start): every listed screen is built as the
// building starts, so that a press at once after the screen shows finds
// its screen built and waits for no step. Ready while it shows: one screen
// a step, none at once.
TEST_F(BuildAheadTest, BeforeTheConsoleScreenShowsEveryScreenIsBuiltAtOnce)
{
    const QStringList list = {QStringLiteral("View_First"), QStringLiteral("View_Second")};
    const struct {
        const char* name;
        std::uint32_t productState;
        int builtAtOnce;
    } rows[] = {
        {"the product not running yet", 0, 2},
        {"the product running", 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No screen built, nothing listed, the memory ready.
        setInfo({{"MMSState", 2}});
        gui->setViewsToBuildAhead(QStringList());
        setInfo({{"ProductState", row.productState}});
        setInfo({{"MMSState", 1}});
        ASSERT_EQ(built("View_First"), nullptr);
        GainView::builds() = 0;
        QSignalSpy done(gui.get(), &ZORVAN::ZorvanGUISystem::viewsBuiltAhead);
        gui->setViewsToBuildAhead(list);
        EXPECT_EQ(GainView::builds(), row.builtAtOnce);
        EXPECT_EQ(built("View_Second") != nullptr, row.builtAtOnce == 2);
        ASSERT_TRUE(done.wait(30000));
        EXPECT_EQ(GainView::builds(), 2);
    }
}

// An empty list builds nothing and starts no timer.
TEST_F(BuildAheadTest, AnEmptyListBuildsNothing)
{
    gui->setViewsToBuildAhead(QStringList());
    EXPECT_FALSE(gui->isBuildingAhead());
    settle();
    EXPECT_EQ(built("View_First"), nullptr);
    EXPECT_EQ(GainView::builds(), 0);
}

}  // namespace
